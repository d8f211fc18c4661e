// Runs the step rule on chosen texts and nothing else, so that callgrind
// can count the rule's instructions:
//   rule_cost report          every text of the range report, once each
//   rule_cost SHAPE DIGITS    one text of that shape and length

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "digit_sum_step.h"
#include "long_texts.h"
#include "report.h"

int main(int argc, char** argv) {
  std::size_t result_size = 0;
  if (argc == 2 && std::string_view(argv[1]) == "report") {
    for (std::int32_t n = kReportFirst; n != kReportLast + 1; ++n) {
      result_size += digit_sum_step(std::to_string(n)).size();
    }
  } else if (argc == 3 && shape_named(argv[1])) {
    const std::size_t digits = std::strtoull(argv[2], nullptr, 10);
    if (digits < 2) {
      std::fprintf(stderr, "rule_cost: DIGITS must be at least 2\n");
      return 2;
    }
    result_size =
        digit_sum_step(long_text(*shape_named(argv[1]), digits)).size();
  } else {
    std::fprintf(stderr,
                 "usage: rule_cost report\n"
                 "       rule_cost nines|one-zeros|negative-nines|one-eights "
                 "DIGITS\n");
    return 2;
  }
  // Printing the total keeps the calls from being optimised away.
  std::printf("%zu\n", result_size);
  return 0;
}
