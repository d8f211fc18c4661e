// The digit-sum step rule: from the decimal text of an integer n it makes
// the decimal text of a companion whose digit sum is one more than n's,
// by editing n's text one character at a time. A decimal text is an
// optional "-" and one or more ASCII digits, with no leading zero unless
// the value is 0 (so never "-0").

#ifndef RANGE_REPORT_DIGIT_SUM_STEP_H_
#define RANGE_REPORT_DIGIT_SUM_STEP_H_

#include <string>
#include <string_view>

namespace range_report {

// Returns the companion's decimal text, edited from a copy of `text` in
// time linear in its length. For negative n the companion is the negation
// of the next larger magnitude with the higher digit sum; for n >= 0 it is
// a smaller positive number with that sum when one exists, and otherwise
// the negation of the next number above n with it.
// Any text that is not a decimal text gives the empty string.
std::string digit_sum_step(std::string_view text);

}  // namespace range_report

#endif  // RANGE_REPORT_DIGIT_SUM_STEP_H_
