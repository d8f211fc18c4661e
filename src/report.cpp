#include "range_report/report.h"

#include <cstdint>
#include <ostream>
#include <string>

#include "range_report/digit_sum_step.h"

namespace range_report {

bool write_report(std::ostream& out) {
  for (std::int32_t n = kReportFirst; n != kReportLast + 1; ++n) {
    // The line is put together first so that it goes to the stream in a
    // single call; every piece fits a string's inline buffer.
    std::string line = std::to_string(n);
    const std::string companion = digit_sum_step(line);
    line += ": ";
    line += companion;
    line += '\n';
    out << line;
    out.flush();
    if (!out) return false;
  }
  return true;
}

}  // namespace range_report
