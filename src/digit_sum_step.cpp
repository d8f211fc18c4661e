#include "range_report/digit_sum_step.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace range_report {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_decimal_text(std::string_view text) {
  const std::size_t first_digit = text.starts_with('-') ? 1 : 0;
  if (first_digit == text.size()) return false;
  // "0" is the only text that may start with a zero; "-0" is not a text.
  if (text[first_digit] == '0' && text.size() != 1) return false;
  const std::string_view digits(text.data() + first_digit,
                                text.size() - first_digit);
  for (char c : digits) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Turns the negative number in `text` into the negation of the smallest
// larger magnitude whose digit sum is one higher: the rightmost digit below
// '9' takes the raise, or, when every digit is '9', a '1' goes in front of
// them.
// REQUIRES: text[0] == '-', followed by at least one digit.
void raise_magnitude(std::string& text) {
  // The minus sign is not a '9', so the search finds it at the latest:
  // then every digit is '9'.
  const std::size_t last_below_nine = text.find_last_not_of('9');
  if (last_below_nine != 0) {
    ++text[last_below_nine];
    return;
  }
  text.insert(1, 1, '1');
}

constexpr std::size_t kNoPivot = std::string::npos;

// The pivot is the rightmost nonzero digit, short of the last one, whose
// right-hand digits can take two raises between them. The headroom is held
// at 2 at most, since only "2 or more" matters, so it cannot overflow
// however long the text is.
std::size_t find_pivot(const std::string& digits) {
  int headroom = 0;
  // From the next-to-last digit leftwards: the last is never a pivot.
  for (std::size_t right = digits.size() - 1; right > 0; --right) {
    const std::size_t i = right - 1;
    headroom = std::min(2, headroom + ('9' - digits[right]));
    if (digits[i] != '0' && headroom == 2) return i;
  }
  return kNoPivot;
}

// Hands two raises to the digits right of the pivot: each goes to the
// leftmost of them still below '9', so a digit keeps taking raises until it
// reaches '9'.
// REQUIRES: the digits right of `pivot` can take two raises between them,
// as find_pivot ensures, so the walk never runs off the end.
void raise_twice_right_of(std::string& digits, std::size_t pivot) {
  std::size_t p = pivot + 1;
  for (int raise = 0; raise < 2; ++raise) {
    while (digits[p] == '9') ++p;
    ++digits[p];
  }
}

}  // namespace

std::string digit_sum_step(std::string_view text) {
  // One copy of the text is edited into the companion. Every path returns
  // that same object, which lets the compiler build it in the caller's
  // place rather than move it.
  std::string companion(text);
  if (!is_decimal_text(text)) {
    companion.clear();
    return companion;
  }

  if (companion[0] != '-') {
    // n >= 0 with a pivot: a smaller positive number. Lowering a leading
    // '1' leaves a leading '0', which goes.
    const std::size_t pivot = find_pivot(companion);
    if (pivot != kNoPivot) {
      --companion[pivot];
      raise_twice_right_of(companion, pivot);
      if (companion[0] == '0') companion.erase(0, 1);
      return companion;
    }
    // n >= 0 without a pivot: the negation of the next larger number, which
    // is what a negative n gets once the sign is in front.
    companion.insert(0, 1, '-');
  }

  // Negative n: a larger magnitude keeps the sign.
  raise_magnitude(companion);
  return companion;
}

}  // namespace range_report
