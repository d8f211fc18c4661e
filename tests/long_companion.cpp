// A step rule that breaks its contract for n = 7 alone, with a companion of
// 40 characters, longer than any 32-bit n's can be; for every other n it
// gives the expected companion. Linked with the program in place of the
// step rule, it shows how the program answers such a slip.

#include <string>
#include <string_view>

#include "digit_sum_oracle.h"
#include "range_report/digit_sum_step.h"

namespace range_report {

std::string digit_sum_step(std::string_view text) {
  if (text == "7") return std::string(40, '9');
  return oracle::expected_companion(text);
}

}  // namespace range_report
