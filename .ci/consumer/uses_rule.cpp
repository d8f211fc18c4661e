// Calls range_report's rule on a few texts and reports them through the
// consumer's own report.h. Exits 0 when every companion is the expected
// one.

#include <range_report/digit_sum_step.h>

#include "report.h"

static_assert(__cplusplus == 201703L,
              "the consumer is C++17; the rule must not make it C++20");

int main() {
  struct Case {
    const char* text;
    const char* expected;
  } const cases[] = {{"10", "2"}, {"205", "125"}, {"-909", "-919"}};
  bool all_expected = true;
  for (const Case& c : cases) {
    all_expected &= consumer_report(
        c.text, range_report::digit_sum_step(c.text), c.expected);
  }
  return all_expected ? 0 : 1;
}
