// Checks the independent expectations against brute force over small
// numbers and against the worked cases, so that the rule's checkers can be
// trusted.

#include "digit_sum_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "edge_cases.h"
#include "expected_report.h"
#include "failure_list.h"

namespace {

constexpr std::uint32_t kLimit = 1'000'000;

std::uint64_t brute_digit_sum(std::uint32_t m) {
  std::uint64_t sum = 0;
  for (; m != 0; m /= 10) sum += m % 10;
  return sum;
}

std::uint32_t digit_at(std::uint32_t n, std::uint32_t power) {
  return n / power % 10;
}

// The companion of n >= 0 with a pivot, by trying every way to lower one
// digit and raise two lower ones (or one lower one twice) without a carry
// or a borrow: the rightmost digit that allows one is the pivot, and of
// its ways the largest number is the rule's, whose raises go to the
// leftmost digits that take them. 0 when no digit allows one.
std::uint32_t brute_pivot_companion(std::uint32_t n) {
  for (std::uint32_t a = 10; a <= n; a *= 10) {
    if (digit_at(n, a) == 0) continue;
    std::uint32_t best = 0;
    for (std::uint32_t b = 1; b < a; b *= 10) {
      for (std::uint32_t c = 1; c <= b; c *= 10) {
        const bool fits = b == c ? digit_at(n, b) <= 7
                                 : digit_at(n, b) <= 8 && digit_at(n, c) <= 8;
        if (fits) best = std::max(best, n - a + b + c);
      }
    }
    if (best != 0) return best;
  }
  return 0;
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

// For n >= 0 below a million, the pivot's companion from brute force, and
// the next number above n with the higher sum where there is no pivot,
// which also shows that a pivot exists exactly when some smaller number
// has that sum; for negative n, the next larger magnitude.
TEST(DigitSumOracle, ExpectedCompanionMatchesBruteForce) {
  constexpr std::uint32_t kBelow = 1'000'000;
  // Every next number above an n below 10^6 with a sum one higher lies
  // below 2 * 10^6 (at worst 999999 gives 1999999).
  std::vector<std::uint32_t> sums(2 * kBelow);
  for (std::uint32_t m = 0; m < sums.size(); ++m)
    sums[m] = static_cast<std::uint32_t>(brute_digit_sum(m));
  // next_above[s]: the smallest m above the current n with digit sum s.
  std::vector<std::uint32_t> next_above(64, 0);
  std::vector<std::uint32_t> above(kBelow);
  for (std::uint32_t m = static_cast<std::uint32_t>(sums.size()) - 1;
       m-- > 0;) {
    next_above[sums[m + 1]] = m + 1;
    if (m < kBelow) above[m] = next_above[sums[m] + 1];
  }
  std::vector<bool> sum_seen(64, false);  // the digit sums of [0, n)
  oracle::FailureList failures;
  for (std::uint32_t n = 0; n < kBelow; ++n) {
    const std::string text = std::to_string(n);
    // The negation of the next number above n with the higher sum.
    const std::string above_negated =
        std::to_string(-static_cast<std::int64_t>(above[n]));
    const std::uint32_t pivot_companion = brute_pivot_companion(n);
    const bool some_smaller = sum_seen[sums[n] + 1];
    const std::string expected =
        pivot_companion != 0 ? std::to_string(pivot_companion) : above_negated;
    const std::string got = oracle::expected_companion(text);
    if (got != expected || (pivot_companion != 0) != some_smaller) {
      failures.add(text + " gave \"" + got + "\", brute force \"" + expected +
                   "\"" +
                   (some_smaller ? ", some smaller number has the sum"
                                 : ", no smaller number has the sum"));
    }
    const std::string negative = std::to_string(-static_cast<std::int64_t>(n));
    if (n != 0 && oracle::expected_companion(negative) != above_negated) {
      failures.add(negative + " gave \"" +
                   oracle::expected_companion(negative) + "\", brute force \"" +
                   above_negated + "\"");
    }
    sum_seen[sums[n]] = true;
  }
  EXPECT_TRUE(failures.empty()) << failures.summary();
}

TEST(DigitSumOracle, ExpectedCompanionGivesTheWorkedCases) {
  oracle::FailureList failures;
  for (const oracle::EdgeCase& c : oracle::kEdgeCases) {
    const std::string got = oracle::expected_companion(c.input);
    if (got != c.expected) {
      failures.add(oracle::where(c) + ": " + c.input + " gave \"" + got +
                   "\", expected \"" + c.expected + "\": " + c.shows);
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.summary();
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

TEST(DigitSumOracle, CheckCompanionAcceptsOnlyTheExactCompanion) {
  struct Case {
    const char* input;
    const char* result;
    const char* says;  // "" where the result is the companion
  } const cases[] = {
      {"10", "2", ""},
      {"10", "11", "not a positive number below the input"},
      {"205", "125", ""},
      {"205", "170", "not the one the pivot gives"},
      {"73", "56", "not the one the pivot gives"},
      {"110", "30", "not the one the pivot gives"},
      {"18", "-19", ""},
      {"18", "-28", "not the negation of the next number above it"},
      {"18", "9", "digit sum 9, not 10"},
      {"-10", "-11", ""},
      {"-10", "-20", "not the negation of the next larger magnitude"},
      {"-10", "-011", "not a decimal text"},
      {"0", "-1", ""},
      {"0", "1", "not the negation of the next number above it"},
  };
  for (const Case& c : cases) {
    const std::string account = oracle::check_companion(c.input, c.result);
    if (*c.says == '\0') {
      EXPECT_EQ(account, "") << c.input << " -> " << c.result;
    } else {
      EXPECT_NE(account.find(c.says), std::string::npos)
          << c.input << " -> " << c.result << ": " << account;
      EXPECT_NE(
          account.find("expected \"" + oracle::expected_companion(c.input)),
          std::string::npos)
          << account;
    }
  }
}

// A long result is shown by its ends, but compared whole: one that differs
// only in the middle, where the display leaves it out, is still wrong.
TEST(DigitSumOracle, CheckCompanionComparesLongResultsWhole) {
  // Made in place: g++ 12 warns, wrongly, of "1" + std::string(...).
  std::string input(61, '8');
  input[0] = '1';
  std::string expected = input.substr(0, 58) + "799";
  ASSERT_EQ(oracle::expected_companion(input), expected);
  std::string result = expected;
  result[30] = '9';
  result[31] = '7';  // the digit sum stays the same
  const std::string account = oracle::check_companion(input, result);
  EXPECT_NE(account.find("first differs at position 30"), std::string::npos)
      << account;
}

TEST(DigitSumOracle, FirstDifference) {
  struct Case {
    const char* result;
    const char* expected;
    const char* position;
  } const cases[] = {
      {"12345", "12395", "3"},  // a shared prefix
      {"123", "12345", "3"},    // the result shorter
      {"12345", "123", "3"},    // the result longer
      {"", "1", "0"},           // nothing shared
      {"-199", "-19", "3"},     // one a prefix of the other
  };
  for (const Case& c : cases) {
    EXPECT_EQ(oracle::first_difference(c.result, c.expected),
              std::string("first differs at position ") + c.position)
        << c.result << " against " << c.expected;
  }
}

TEST(FailureList, ShowsTheFirstThreeAndCountsTheRest) {
  oracle::FailureList failures;
  EXPECT_EQ(failures.summary(), "");
  failures.add("");  // a pass
  EXPECT_TRUE(failures.empty());
  for (const char* account : {"a", "b", "c", "d", "e"}) failures.add(account);
  EXPECT_EQ(failures.count(), 5U);
  EXPECT_EQ(failures.summary(), "5 failed:\n  a\n  b\n  c\n  and 2 more\n");
  oracle::FailureList three;
  for (const char* account : {"a", "b", "c"}) three.add(account);
  EXPECT_EQ(three.summary(), "3 failed:\n  a\n  b\n  c\n");
}

TEST(ExpectedReport, DifferenceNamesTheLinesThatPart) {
  const std::vector<std::string> report = {"1\n", "2\n", "3\n"};
  struct Case {
    std::vector<std::string> actual;
    const char* says;  // "" where the lists are the same
  } const cases[] = {
      {{"1\n", "2\n", "3\n"}, ""},
      {{"1\n", "x\n", "3\n"},
       "1 failed:\n  line 2 is \"x\\n\", expected \"2\\n\"\n"},
      {{"1\n", "2\n", "3\n", "4\n"},
       "1 failed:\n  line 4 is one too many: \"4\\n\" (4, expected 3)\n"},
      {{"1\n", "2\n"},
       "1 failed:\n  line 3 is missing: expected \"3\\n\" (2, expected 3)\n"},
      {{"1\n", "2\n", "3"},
       "1 failed:\n  line 3 is \"3\", expected \"3\\n\"\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(oracle::difference(c.actual, report), c.says);
  }
  EXPECT_EQ(oracle::lines_of("1\n2\n3"),
            (std::vector<std::string>{"1\n", "2\n", "3"}));
  EXPECT_EQ(oracle::expected_report_lines().size(), oracle::kLines);
}

}  // namespace
