// Checks the independent expectations against brute force over small
// numbers, so that the rule's checkers can be trusted.

#include "digit_sum_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kLimit = 1'000'000;

std::uint64_t brute_digit_sum(std::uint32_t m) {
  std::uint64_t sum = 0;
  for (; m != 0; m /= 10) sum += m % 10;
  return sum;
}

TEST(DigitSumOracle, SmallestAboveMatchesBruteForce) {
  std::vector<std::uint64_t> sums(kLimit);
  for (std::uint32_t m = 0; m < kLimit; ++m) sums[m] = brute_digit_sum(m);
  // Every answer for x < 10^4 and sums up to 45 lies below 10^6.
  for (std::uint64_t sum = 1; sum <= 45; ++sum) {
    std::uint32_t next = 0;  // 0 while no m above has the sum
    for (std::uint32_t m = kLimit - 1; m-- > 0;) {
      if (sums[m + 1] == sum) next = m + 1;
      if (m < 10'000) {
        ASSERT_NE(next, 0U) << m << " " << sum;
        ASSERT_EQ(oracle::smallest_above_with_digit_sum(std::to_string(m), sum),
                  std::to_string(next))
            << "above " << m << " with sum " << sum;
      }
    }
  }
}

TEST(DigitSumOracle, SomeSmallerMatchesBruteForce) {
  std::uint64_t largest_below = 0;  // over [0, x)
  for (std::uint32_t x = 0; x < 100'000; ++x) {
    for (std::uint64_t sum = 0; sum <= 46; ++sum) {
      ASSERT_EQ(oracle::some_smaller_has_digit_sum(std::to_string(x), sum),
                x > 0 && sum <= largest_below)
          << "below " << x << " with sum " << sum;
    }
    largest_below = std::max(largest_below, brute_digit_sum(x));
  }
}

TEST(DigitSumOracle, LongAnswersKeepTheirShape) {
  const std::string nines(1000, '9');
  EXPECT_EQ(oracle::smallest_above_with_digit_sum(nines, 9001), "1" + nines);
  EXPECT_EQ(oracle::smallest_above_with_digit_sum("0", 30), "3999");
}

TEST(DigitSumOracle, RecognisesDecimalTexts) {
  for (const char* good : {"0", "7", "10", "-1", "-120", "2147483647"}) {
    EXPECT_TRUE(oracle::is_decimal_text(good)) << good;
  }
  for (const char* bad : {"", "-", "-0", "00", "01", "-01", "+1", " 1", "1 ",
                          "1-", "--1", "1a", "1,000"}) {
    EXPECT_FALSE(oracle::is_decimal_text(bad)) << '"' << bad << '"';
  }
}

TEST(DigitSumOracle, CheckCompanionRejectsWrongResults) {
  struct Case {
    const char* input;
    const char* result;
    bool valid;
  } const cases[] = {
      {"10", "2", true},     // positive, smaller, one more
      {"10", "11", false},   // one more, but not smaller
      {"205", "170", true},  // any smaller qualifying number will do
      {"18", "-19", true},   // nothing smaller: next above, negated
      {"18", "-28", false},  // not the next one above
      {"-10", "-11", true},
      {"-10", "-20", false},   // not the next larger magnitude
      {"-10", "-011", false},  // not a decimal text
      {"9", "-19", true},
      {"0", "-1", true},
      {"0", "1", false},  // nothing below 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(oracle::check_companion(c.input, c.result).empty(), c.valid)
        << c.input << " -> " << c.result;
  }
}

}  // namespace
