// Runs the step rule on chosen texts and nothing else, so that callgrind
// can count its instructions:
//   rule_cost workload      the rule on the text of every integer from
//                           -999 to 999, each text also copied by
//                           copy_text, the least any rule does; prints
//                           how many texts it took
//   rule_cost SHAPE DIGITS  the rule once on a long text of that shape
//                           and length, to show how its cost grows

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "long_texts.h"
#include "range_report/digit_sum_step.h"

namespace range_report_bench {

// What every rule must do at the least: copy the text into the string it
// returns. Kept out of line, so that callgrind can count it alone.
[[gnu::noinline]] std::string copy_text(std::string_view text) {
  return std::string(text);
}

}  // namespace range_report_bench

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "workload") == 0) {
    std::size_t calls = 0;
    std::size_t sizes = 0;  // printed, so that no call is optimised away
    for (int n = -999; n <= 999; ++n) {
      const std::string text = std::to_string(n);
      sizes += range_report::digit_sum_step(text).size();
      sizes += range_report_bench::copy_text(text).size();
      ++calls;
    }
    std::printf("%zu calls, %zu bytes\n", calls, sizes);
    return 0;
  }
  const std::optional<Shape> shape =
      argc == 3 ? shape_named(argv[1]) : std::nullopt;
  if (!shape) {
    std::fprintf(stderr,
                 "usage: rule_cost workload | rule_cost SHAPE DIGITS\n"
                 "shapes:");
    for (Shape s : kShapes) {
      std::fprintf(stderr, " %.*s", static_cast<int>(shape_name(s).size()),
                   shape_name(s).data());
    }
    std::fprintf(stderr, "\n");
    return 2;
  }
  const std::size_t digits = std::strtoull(argv[2], nullptr, 10);
  if (digits < 2) {
    std::fprintf(stderr, "rule_cost: DIGITS must be at least 2\n");
    return 2;
  }
  // Printing the size keeps the call from being optimised away.
  std::printf("%zu\n",
              range_report::digit_sum_step(long_text(*shape, digits)).size());
  return 0;
}
