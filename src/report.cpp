#include "range_report/report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "range_report/digit_sum_step.h"

namespace range_report {
namespace {

// What stands between n and its companion on a line.
constexpr std::string_view kSeparator = ": ";

// The longest line of any 32-bit n: its text of at most 11 characters,
// the separator, a companion of at most 12 (a '-' and a '1' before 10
// digits), and the line feed.
constexpr std::size_t kLongestLine = 11 + kSeparator.size() + 12 + 1;

}  // namespace

ReportStatus write_report(std::ostream& out, StepRule rule) {
  for (std::int32_t n = kReportFirst; n != kReportLast + 1; ++n) {
    // The line is put together in place, n's text first, so that it goes
    // to the stream in a single call, and nothing is built twice.
    std::array<char, kLongestLine> line;
    char* const first = line.data();
    char* const text_end = std::to_chars(first, first + line.size(), n).ptr;
    const std::string companion = rule(
        std::string_view(first, static_cast<std::size_t>(text_end - first)));
    // Room for the separator, the companion and the line feed: a rule
    // that broke its contract must not write past the line.
    const auto room = static_cast<std::size_t>(first + line.size() - text_end);
    if (kSeparator.size() + companion.size() + 1 > room) {
      return ReportStatus::kCompanionTooLong;
    }
    char* end = std::copy(kSeparator.begin(), kSeparator.end(), text_end);
    end = std::copy(companion.begin(), companion.end(), end);
    *end++ = '\n';
    out.write(first, end - first);
    out.flush();
    if (!out) return ReportStatus::kWriteFailed;
  }
  return ReportStatus::kComplete;
}

}  // namespace range_report
