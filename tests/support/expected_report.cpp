/*
 * Builds the expected report as a list of lines, cuts a text into the same shape, and compares two
 * such lists by position. Lines keep their line feeds on both sides, so a missing final one counts
 * as a difference. Differences are gathered in a FailureList, whose summary is the result.
 */
#include "expected_report.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "digit_sum_oracle.h"
#include "failure_list.h"

namespace oracle {

std::string report_line(std::string_view text, std::string_view companion) {
  std::string line(text);
  line.append(": ").append(companion).append("\n");
  return line;
}

std::vector<std::string> expected_report_lines() {
  std::vector<std::string> lines;
  for (std::int32_t n = kFirst; n <= kLast; ++n) {
    const std::string text = std::to_string(n);
    lines.push_back(report_line(text, expected_companion(text)));
  }
  return lines;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    // Counting the feed in keeps `end` at least 1, so each pass shortens the text: "a\nb" gives
    // "a\n", then "b".
    const std::size_t end =
        feed == std::string_view::npos ? text.size() : feed + 1;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

std::string difference(const std::vector<std::string>& actual,
                       const std::vector<std::string>& expected,
                       std::string_view unit) {
  FailureList failures;
  // Lines are not realigned: one dropped early shifts those after it, and each unequal pair counts
  // as a failure.
  const std::size_t common = std::min(actual.size(), expected.size());
  const auto named = [&](std::size_t i) {
    return std::string(unit) + " " + std::to_string(i + 1);
  };
  for (std::size_t i = 0; i < common; ++i) {
    if (actual[i] != expected[i]) {
      failures.add(named(i) + " is \"" + escaped(actual[i]) +
                   "\", expected \"" + escaped(expected[i]) + "\"");
    }
  }
  if (actual.size() > common) {
    failures.add(named(common) + " is one too many: \"" +
                 escaped(actual[common]) + "\" (" +
                 std::to_string(actual.size()) + ", expected " +
                 std::to_string(expected.size()) + ")");
  } else if (expected.size() > common) {
    failures.add(named(common) + " is missing: expected \"" +
                 escaped(expected[common]) + "\" (" +
                 std::to_string(actual.size()) + ", expected " +
                 std::to_string(expected.size()) + ")");
  }
  return failures.summary();
}

}  // namespace oracle
