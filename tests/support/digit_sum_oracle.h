// Independent expectations for the digit-sum step rule. The companion a
// rule must give is worked out on n's value, by place values and closed
// forms, never by editing n's text as the rule does; the properties every
// companion has then say why a wrong one is wrong. Every function runs in
// time linear in the length of its text.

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

// The decimal text of the companion of the decimal text `input`. For
// n >= 0 with a pivot at exponent a: n - 10^a + 10^b + 10^c, where b >= c
// are the largest exponents below a whose digits take the raises without
// a carry (b == c when that digit is below 8). Otherwise the negation of
// the smallest integer above |n| with a digit sum one higher.
// REQUIRES: is_decimal_text(input).
std::string expected_companion(std::string_view input);

// "first differs at position N": where `result` first differs from
// `expected`, for an account of texts too long to show whole.
std::string first_difference(std::string_view result,
                             std::string_view expected);

// Empty when `result` is exactly expected_companion(input); otherwise a
// one-line account: the input, what it gave, what was expected, and which
// property of every companion the result breaks, if any.
// REQUIRES: is_decimal_text(input).
std::string check_companion(std::string_view input, std::string_view result);

}  // namespace oracle

#endif  // RANGE_REPORT_TESTS_DIGIT_SUM_ORACLE_H_
