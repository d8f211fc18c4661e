// The report as the tests expect it: its range, restated here on purpose
// apart from the program's own constants, so that a wrong constant in the
// program fails the tests, and its lines worked out by the independent
// expectations. Also a comparison of two lists of lines that says where
// they part.

#ifndef RANGE_REPORT_TESTS_EXPECTED_REPORT_H_
#define RANGE_REPORT_TESTS_EXPECTED_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

inline constexpr std::int32_t kFirst = -120;
inline constexpr std::int32_t kLast = 120;
inline constexpr std::size_t kLines = kLast - kFirst + 1;

// The report's line for the text of n and its companion, with its line
// feed: the one place the tests say the line's format.
std::string report_line(std::string_view text, std::string_view companion);

// The report's lines, each report_line of n and the companion that
// expected_companion gives.
std::vector<std::string> expected_report_lines();

// `text` cut into its lines, each with its line feed; a text after the
// last line feed is a last line without one, so that it shows.
std::vector<std::string> lines_of(std::string_view text);

// Empty when `actual` and `expected` are the same lists; otherwise a
// FailureList summary naming, by its number, each `unit` (such as "line")
// that differs, and the first one that is missing or one too many.
std::string difference(const std::vector<std::string>& actual,
                       const std::vector<std::string>& expected,
                       std::string_view unit = "line");

}  // namespace oracle

#endif  // RANGE_REPORT_TESTS_EXPECTED_REPORT_H_
