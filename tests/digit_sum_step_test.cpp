#include "range_report/digit_sum_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "digit_sum_oracle.h"
#include "edge_cases.h"
#include "failure_list.h"

namespace {

using std::string_literals::operator""s;

TEST(DigitSumStep, EdgeCases) {
  oracle::FailureList failures;
  for (const oracle::EdgeCase& c : oracle::kEdgeCases) {
    const std::string result = range_report::digit_sum_step(c.input);
    if (result != c.expected) {
      failures.add(oracle::where(c) + ": input " + c.input + " gave \"" +
                   result + "\", expected \"" + c.expected + "\": " + c.shows);
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.summary();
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

TEST(DigitSumStep, ExactOverAMillionEachSide) {
  oracle::FailureList failures;
  for (std::int32_t n = -1'000'000; n <= 1'000'000; ++n) {
    const std::string text = std::to_string(n);
    failures.add(
        oracle::check_companion(text, range_report::digit_sum_step(text)));
  }
  EXPECT_TRUE(failures.empty()) << failures.summary();
}

// Beyond a million, a fixed sample of every length up to INT_MAX's, of
// either sign, and the ends of the 32-bit range: a slip that touches only
// long numbers shows here in seconds, before the check of every 32-bit
// integer.
TEST(DigitSumStep, ExactOnASampleOfLongerNumbers) {
  constexpr int kPerLength = 100'000;
  std::mt19937 random(20261221);  // its output is the same everywhere
  std::vector<std::int64_t> sample = {INT_MIN, std::int64_t{INT_MIN} + 1,
                                      std::int64_t{INT_MAX} - 1, INT_MAX};
  for (std::int64_t low = 1'000'000; low <= INT_MAX; low *= 10) {
    const std::int64_t high = std::min<std::int64_t>(low * 10 - 1, INT_MAX);
    const auto span = static_cast<std::uint64_t>(high - low + 1);
    for (int k = 0; k < kPerLength; ++k) {
      const std::int64_t n =
          low + static_cast<std::int64_t>(
                    ((std::uint64_t{random()} << 32) | random()) % span);
      sample.push_back(n);
      sample.push_back(-n);
    }
  }
  oracle::FailureList failures;
  for (std::int64_t n : sample) {
    const std::string text = std::to_string(n);
    failures.add(
        oracle::check_companion(text, range_report::digit_sum_step(text)));
  }
  EXPECT_TRUE(failures.empty()) << failures.summary();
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
  return "length " + std::to_string(result.size()) + ", expected " +
         std::to_string(expected.size()) + "; " +
         oracle::first_difference(result, expected);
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
  oracle::FailureList failures;
  for (const Case& c : cases) {
    const std::string result = range_report::digit_sum_step(c.input);
    const std::string worked_out = difference(result, c.expected);
    const std::string account = oracle::check_companion(c.input, result);
    if (!worked_out.empty() || !account.empty()) {
      failures.add(
          std::string(c.shape) + ", " + std::to_string(c.input.size()) +
          " characters: " + (worked_out.empty() ? account : worked_out));
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.summary();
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
