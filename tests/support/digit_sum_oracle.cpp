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

// A non-negative integer of any size, held by place value: digit(e) is the
// digit worth 10^e. Sums and differences of powers of ten carry and borrow
// as arithmetic does, and its text is made from its value alone.
class PlaceValues {
 public:
  // REQUIRES: digits is a non-negative decimal text.
  explicit PlaceValues(std::string_view digits)
      : digits_(digits.rbegin(), digits.rend()) {
    for (char& d : digits_) d = static_cast<char>(d - '0');
  }

  std::uint64_t size() const { return digits_.size(); }
  std::uint64_t digit(std::uint64_t e) const {
    return e < digits_.size() ? static_cast<std::uint64_t>(digits_[e]) : 0;
  }

  // Adds 10^e.
  void add_power(std::uint64_t e) {
    for (;; ++e) {
      if (e == digits_.size()) digits_.push_back(0);
      if (++digits_[e] < 10) return;
      digits_[e] = 0;
    }
  }

  // Subtracts 10^e.
  // REQUIRES: the value is at least 10^e.
  void subtract_power(std::uint64_t e) {
    for (; digits_[e] == 0; ++e) digits_[e] = 9;
    --digits_[e];
  }

  // The value's decimal text: no leading zero, "0" for zero.
  std::string text() const {
    std::uint64_t top = digits_.size();
    while (top > 1 && digits_[top - 1] == 0) --top;
    std::string out;
    out.reserve(top);
    while (top-- > 0) out.push_back(static_cast<char>('0' + digits_[top]));
    return out;
  }

 private:
  std::string digits_;  // digit values, the units first
};

// The exponent e of the pivot of n >= 0, the digit worth 10^e that the
// rule lowers: the smallest e >= 1 whose digit is not 0 and whose lower
// digits can take two raises between them (the sum of 9 minus each is at
// least 2). 0 when there is none, as for every one-digit n.
std::uint64_t pivot_exponent(const PlaceValues& value) {
  std::uint64_t room_below = 0;  // raises the digits below 10^e can take
  for (std::uint64_t e = 1; e < value.size(); ++e) {
    room_below += 9 - value.digit(e - 1);
    if (value.digit(e) != 0 && room_below >= 2) return e;
  }
  return 0;
}

}  // namespace

std::string expected_companion(std::string_view input) {
  const std::string_view digits = magnitude(input);
  if (input[0] != '-') {
    PlaceValues value(digits);
    if (const std::uint64_t a = pivot_exponent(value); a != 0) {
      value.subtract_power(a);
      // Each raise adds the largest power of ten below 10^a that it can
      // without a carry: the highest exponent whose digit is below 9.
      int raises = 2;
      for (std::uint64_t e = a; raises > 0 && e-- > 0;) {
        for (; raises > 0 && value.digit(e) < 9; --raises) value.add_power(e);
      }
      return value.text();
    }
  }
  std::string companion(1, '-');
  companion += smallest_above_with_digit_sum(digits, digit_sum(digits) + 1);
  return companion;
}

namespace {

// Texts longer than this are shown by their ends and their length, so
// that a failure on a text of a million digits does not print megabytes.
constexpr std::size_t kShownWhole = 40;

bool abbreviated(std::string_view text) { return text.size() > kShownWhole; }

// A text as an account shows it.
std::string shown(std::string_view text) {
  constexpr std::size_t kEnd = 12;
  if (!abbreviated(text)) return std::string(text);
  std::string abbreviation(text.substr(0, kEnd));
  abbreviation.append("...").append(text.substr(text.size() - kEnd));
  abbreviation.append(" (").append(std::to_string(text.size()));
  abbreviation.append(" characters)");
  return abbreviation;
}

}  // namespace

std::string first_difference(std::string_view result,
                             std::string_view expected) {
  const std::size_t shorter = std::min(result.size(), expected.size());
  std::size_t at = 0;
  while (at < shorter && result[at] == expected[at]) ++at;
  return "first differs at position " + std::to_string(at);
}

std::string check_companion(std::string_view input, std::string_view result) {
  const std::string expected = expected_companion(input);
  if (result == expected) return std::string();

  std::string message("input ");
  message.append(shown(input)).append(" gave \"").append(shown(result));
  message.append("\", expected \"").append(shown(expected)).append("\": ");
  // The first property of every companion that the result breaks says why
  // it is wrong; a result that keeps them all is another number than the
  // rule's own choice.
  const std::uint64_t sum = digit_sum(input) + 1;
  if (!is_decimal_text(result)) {
    message.append("not a decimal text");
  } else if (digit_sum(result) != sum) {
    message.append("digit sum " + std::to_string(digit_sum(result)) + ", not " +
                   std::to_string(sum));
  } else if (input[0] == '-') {
    message.append("not the negation of the next larger magnitude");
  } else if (!some_smaller_has_digit_sum(magnitude(input), sum)) {
    message.append(
        "nothing below the input has that digit sum, so not the negation "
        "of the next number above it");
  } else if (result[0] == '-' || !positive_less(result, input)) {
    message.append("not a positive number below the input");
  } else {
    message.append(
        "a smaller number with that digit sum, but not the one the pivot "
        "gives");
  }
  if (abbreviated(expected) || abbreviated(result)) {
    message.append("; ").append(first_difference(result, expected));
  }
  return message;
}

}  // namespace oracle
