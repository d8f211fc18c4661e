#include "digit_sum_oracle.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace oracle {

namespace {

std::uint64_t digit_value(char c) {
  return static_cast<std::uint64_t>(c - '0');
}

std::string_view magnitude(std::string_view text) {
  return (!text.empty() && text[0] == '-') ? text.substr(1) : text;
}

// The smallest string of `length` digits (leading zeros allowed) whose
// digits add up to `sum`: nines packed to the right.
// REQUIRES: sum <= 9 * length.
void append_smallest_digits(std::string& out, std::uint64_t length,
                            std::uint64_t sum) {
  const std::uint64_t nines = sum / 9;
  const std::uint64_t rest = sum % 9;
  const std::uint64_t zeros = length - nines - (rest != 0 ? 1 : 0);
  out.append(zeros, '0');
  if (rest != 0) out.push_back(static_cast<char>('0' + rest));
  out.append(nines, '9');
}

}  // namespace

bool is_decimal_text(std::string_view text) {
  const std::string_view digits = magnitude(text);
  if (digits.empty()) return false;
  if (!std::all_of(digits.begin(), digits.end(),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  if (digits[0] != '0') return true;
  return text == "0";
}

std::uint64_t digit_sum(std::string_view text) {
  std::uint64_t sum = 0;
  for (char c : magnitude(text)) sum += digit_value(c);
  return sum;
}

std::string smallest_above_with_digit_sum(std::string_view digits,
                                          std::uint64_t sum) {
  // A larger number of the same length keeps some prefix of `digits`, has
  // a larger digit right after it and the smallest possible tail; the
  // longest such prefix gives the smallest number.
  const std::uint64_t length = digits.size();
  std::uint64_t prefix_sum = digit_sum(digits);
  for (std::uint64_t k = length; k-- > 0;) {
    prefix_sum -= digit_value(digits[k]);
    if (prefix_sum >= sum) continue;
    const std::uint64_t left = sum - prefix_sum;
    const std::uint64_t tail_length = length - k - 1;
    const std::uint64_t lowest =
        std::max(digit_value(digits[k]) + 1,
                 left > 9 * tail_length ? left - 9 * tail_length : 0);
    if (lowest > 9 || lowest > left) continue;
    std::string out(digits.substr(0, k));
    out.push_back(static_cast<char>('0' + lowest));
    append_smallest_digits(out, tail_length, left - lowest);
    return out;
  }
  // Otherwise the answer is longer: the shortest length that holds the sum,
  // at least one more digit, with the smallest nonzero lead.
  const std::uint64_t out_length = std::max(length + 1, (sum + 8) / 9);
  const std::uint64_t lead = std::max<std::uint64_t>(
      1, sum > 9 * (out_length - 1) ? sum - 9 * (out_length - 1) : 0);
  std::string out(1, static_cast<char>('0' + lead));
  append_smallest_digits(out, out_length - 1, sum - lead);
  return out;
}

bool some_smaller_has_digit_sum(std::string_view digits, std::uint64_t sum) {
  // The digit sums found below a positive number are exactly 0 up to the
  // largest one: lowering a nonzero digit of any smaller number gives a
  // smaller one still, with a sum one less. The largest keeps a prefix,
  // lowers the next nonzero digit by one and fills the rest with nines.
  std::uint64_t largest = 0;
  bool any = false;
  std::uint64_t prefix_sum = 0;
  const std::uint64_t length = digits.size();
  for (std::uint64_t k = 0; k < length; ++k) {
    const std::uint64_t d = digit_value(digits[k]);
    if (d != 0) {
      largest = std::max(largest, prefix_sum + d - 1 + 9 * (length - k - 1));
      any = true;
    }
    prefix_sum += d;
  }
  return any && sum <= largest;
}

bool positive_less(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

namespace {

// A text as an account shows it: whole when short, and otherwise its ends
// and its length, so that a failure on a text of a million digits does not
// print megabytes.
std::string shown(std::string_view text) {
  constexpr std::size_t kWhole = 40;
  constexpr std::size_t kEnd = 12;
  if (text.size() <= kWhole) return std::string(text);
  std::string abbreviated(text.substr(0, kEnd));
  abbreviated.append("...").append(text.substr(text.size() - kEnd));
  abbreviated.append(" (").append(std::to_string(text.size()));
  abbreviated.append(" characters)");
  return abbreviated;
}

// Where `result` first differs from `expected`, for an account.
std::string first_difference(std::string_view result,
                             std::string_view expected) {
  const std::size_t shorter = std::min(result.size(), expected.size());
  std::size_t at = 0;
  while (at < shorter && result[at] == expected[at]) ++at;
  return "first differs at position " + std::to_string(at);
}

}  // namespace

std::string check_companion(std::string_view input, std::string_view result) {
  const auto fail = [&](std::string_view what) {
    std::string message("input ");
    message.append(shown(input)).append(" gave \"").append(shown(result));
    message.append("\": ").append(what);
    return message;
  };
  if (!is_decimal_text(result)) return fail("not a decimal text");
  const std::string_view digits = magnitude(input);
  const std::uint64_t sum = digit_sum(input) + 1;
  if (digit_sum(result) != sum) {
    return fail("digit sum " + std::to_string(digit_sum(result)) +
                ", expected " + std::to_string(sum));
  }

  const bool negative = input[0] == '-';
  if (negative || !some_smaller_has_digit_sum(digits, sum)) {
    std::string expected(1, '-');
    expected += smallest_above_with_digit_sum(digits, sum);
    if (result != expected) {
      return fail("expected " + shown(expected) + ", " +
                  first_difference(result, expected));
    }
    return std::string();
  }
  if (result[0] == '-' || result == "0" || !positive_less(result, input)) {
    return fail("expected a positive number below the input");
  }
  return std::string();
}

}  // namespace oracle
