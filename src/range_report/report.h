// The range report: one line "n: companion" for every integer n from
// kReportFirst to kReportLast, where the companion is the digit-sum step
// of n.

#ifndef RANGE_REPORT_REPORT_H_
#define RANGE_REPORT_REPORT_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "range_report/digit_sum_step.h"

namespace range_report {

inline constexpr std::int32_t kReportFirst = -120;
inline constexpr std::int32_t kReportLast = 120;

// How write_report ended.
enum class ReportStatus {
  kComplete,     // every line reached the stream
  kWriteFailed,  // a line did not reach it; errno may say why
  // A companion was longer than any 32-bit n's can be, so its line did not
  // fit: the rule broke its contract. Nothing of that line was written.
  kCompanionTooLong,
};

// The step rule the report asks for each companion; a test can give it a
// faulty one.
using StepRule = std::string (*)(std::string_view text);

// Writes the report to `out`, flushing after every line feed, and stops at
// the first line that fails to reach it or whose companion does not fit.
// Every line before that one has been written and flushed.
ReportStatus write_report(std::ostream& out, StepRule rule = digit_sum_step);

}  // namespace range_report

#endif  // RANGE_REPORT_REPORT_H_
