// Runs the step rule once on a long text of a chosen shape and length, and
// nothing else, so that callgrind can count how the rule's instructions
// grow with length:
//   rule_cost SHAPE DIGITS

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "long_texts.h"
#include "range_report/digit_sum_step.h"

int main(int argc, char** argv) {
  const std::optional<Shape> shape =
      argc == 3 ? shape_named(argv[1]) : std::nullopt;
  if (!shape) {
    std::fprintf(stderr, "usage: rule_cost SHAPE DIGITS\nshapes:");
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
