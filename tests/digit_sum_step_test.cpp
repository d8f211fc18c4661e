#include "range_report/digit_sum_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "digit_sum_oracle.h"

namespace {

using std::string_literals::operator""s;

TEST(DigitSumStep, EdgeCases) {
  struct Case {
    const char* input;
    const char* expected;
    const char* shows;
  } const cases[] = {
      {"0", "-1", "no pivot, single digit"},
      {"5", "-6", "no pivot, single digit raised"},
      {"9", "-19", "no pivot, all nines"},
      {"10", "2", "leading 1 lowered to 0 and dropped; units raised twice"},
      {"18", "-19", "a headroom of 1 is not enough"},
      {"19", "-29", "no pivot, the tens digit raised"},
      {"20", "12", "pivot at the front"},
      {"99", "-199", "no pivot, all nines"},
      {"100", "20", "a zero is never the pivot, whatever its headroom"},
      {"110", "102", "pivot in the middle"},
      {"118", "38", "middle headroom of 1 passed over for the front"},
      {"120", "112", "last digit raised twice"},
      {"188", "99", "second raise moves on past a new 9"},
      {"189", "-199", "no nonzero digit with headroom 2"},
      {"205", "125", "not the largest qualifying number"},
      {"909", "829", "the pivot's neighbour takes both raises"},
      {"-1", "-2", "negative, units raised"},
      {"-10", "-11", "negative, units raised"},
      {"-109", "-119", "negative, the 9 skipped"},
      {"-120", "-121", "negative, units raised"},
      {"-99", "-199", "negative, all nines"},
      {"-909", "-919", "negative, rightmost 9 skipped"},
      {"2147483647", "2147483639", "INT_MAX"},
      {"-2147483648", "-2147483649", "INT_MIN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(range_report::digit_sum_step(c.input), c.expected)
        << c.input << ": " << c.shows;
  }
}

TEST(DigitSumStep, NonDecimalTextGivesEmpty) {
  // '/' and ':' are the characters either side of the digits.
  const std::string cases[] = {
      "",   "-",   "-0",  "00",  "01",  "-01",  "+1",   " 1",
      "1 ", "1a",  "--1", "1-2", "1,2", "/",    ":",    "-/",
      "-:", "1/0", "9:9", "-1:", "/9",  "\xff", "1\0"s,
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(range_report::digit_sum_step(text), "") << '"' << text << '"';
  }
}

TEST(DigitSumStep, CompanionHoldsOverAMillionEachSide) {
  for (std::int32_t n = -1'000'000; n <= 1'000'000; ++n) {
    const std::string text = std::to_string(n);
    const std::string problem =
        oracle::check_companion(text, range_report::digit_sum_step(text));
    ASSERT_EQ(problem, "");
  }
  for (std::int64_t n : {std::int64_t{INT_MIN}, std::int64_t{INT_MIN} + 1,
                         std::int64_t{INT_MAX} - 1, std::int64_t{INT_MAX}}) {
    const std::string text = std::to_string(n);
    EXPECT_EQ(oracle::check_companion(text, range_report::digit_sum_step(text)),
              "");
  }
}

// A text of `count` copies of `digit` between `head` and `tail`.
std::string long_text(std::string_view head, std::size_t count, char digit,
                      std::string_view tail = "") {
  std::string text(head);
  text.append(count, digit);
  text.append(tail);
  return text;
}

// Where a long result first differs from what was expected, and both
// lengths, so that a failure does not print a million digits; empty when
// they are equal.
std::string difference(const std::string& result, const std::string& expected) {
  if (result == expected) return "";
  const auto [at, unused] = std::mismatch(result.begin(), result.end(),
                                          expected.begin(), expected.end());
  return "length " + std::to_string(result.size()) + ", expected " +
         std::to_string(expected.size()) + "; first differs at position " +
         std::to_string(at - result.begin());
}

TEST(DigitSumStep, LongTextsOfEveryShape) {
  constexpr std::size_t kDigits = 1'000'000;
  struct Case {
    const char* shape;
    std::string input;
    std::string expected;
  } const cases[] = {
      {"nines", long_text("", kDigits, '9'), long_text("-1", kDigits, '9')},
      {"8 then nines", long_text("8", kDigits - 1, '9'),
       long_text("-", kDigits, '9')},
      {"negative nines", long_text("-", kDigits, '9'),
       long_text("-1", kDigits, '9')},
      {"negative 8 then nines", long_text("-8", kDigits - 1, '9'),
       long_text("-", kDigits, '9')},
      {"1 then zeros", long_text("1", kDigits, '0'),
       long_text("2", kDigits - 1, '0')},
      {"1 then eights", long_text("1", kDigits, '8'),
       long_text("1", kDigits - 3, '8', "799")},
  };
  for (const Case& c : cases) {
    const std::string result = range_report::digit_sum_step(c.input);
    EXPECT_EQ(difference(result, c.expected), "")
        << c.shape << ", " << c.input.size() << " characters";
    EXPECT_EQ(oracle::check_companion(c.input, result), "") << c.shape;
  }
}

TEST(DigitSumStep, HeadroomDoesNotOverflowOnVeryLongText) {
  // 9 * (length - 1) here exceeds the range of a 32-bit signed integer.
  constexpr std::size_t kZeros = 240'000'000;
  std::string text(kZeros + 1, '0');
  text[0] = '1';
  const std::string result = range_report::digit_sum_step(text);
  ASSERT_EQ(result.size(), kZeros);
  EXPECT_EQ(result[0], '2');
  EXPECT_EQ(result.find_first_not_of('0', 1), std::string::npos);
}

}  // namespace
