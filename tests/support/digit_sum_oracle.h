// Independent expectations for the digit-sum step rule, computed digit by
// digit from what a companion must be rather than by the rule's own edits.
// Every function runs in time linear in the length of its text.

#ifndef RANGE_REPORT_TESTS_DIGIT_SUM_ORACLE_H_
#define RANGE_REPORT_TESTS_DIGIT_SUM_ORACLE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace oracle {

// True when text is an optional "-" then ASCII digits, with no leading
// zero unless the whole text is "0".
bool is_decimal_text(std::string_view text);

// Sum of the digits of text, a leading "-" ignored.
// REQUIRES: is_decimal_text(text).
std::uint64_t digit_sum(std::string_view text);

// The smallest integer greater than the magnitude `digits` whose digit sum
// is `sum`, as plain digits.
// REQUIRES: digits is a non-negative decimal text; sum >= 1.
std::string smallest_above_with_digit_sum(std::string_view digits,
                                          std::uint64_t sum);

// True when some integer in [0, digits) has digit sum `sum`.
// REQUIRES: digits is a non-negative decimal text.
bool some_smaller_has_digit_sum(std::string_view digits, std::uint64_t sum);

// True when a and b are decimal texts of positive integers with a < b.
bool positive_less(std::string_view a, std::string_view b);

// Empty when `result` is a valid companion of the decimal text `input`;
// otherwise a one-line account of what is wrong and what was expected.
// REQUIRES: is_decimal_text(input).
std::string check_companion(std::string_view input, std::string_view result);

}  // namespace oracle

#endif  // RANGE_REPORT_TESTS_DIGIT_SUM_ORACLE_H_
