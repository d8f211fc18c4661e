// The range report: one line "n: companion" for every integer n from -120
// to 120, where the companion is the digit-sum step of n.

#ifndef RANGE_REPORT_REPORT_H_
#define RANGE_REPORT_REPORT_H_

#include <cstdint>
#include <ostream>

namespace range_report {

inline constexpr std::int32_t kReportFirst = -120;
inline constexpr std::int32_t kReportLast = 120;

// Writes the report to `out`, flushing after every line feed, and stops at
// the first line that fails to reach it. Returns whether every line did.
bool write_report(std::ostream& out);

}  // namespace range_report

#endif  // RANGE_REPORT_REPORT_H_
