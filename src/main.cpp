// range_report: prints the range report on standard output. A failed write,
// a failed close of standard output after the last line, or a companion too
// long for its line (a fault of the rule), stops it with a message on
// standard error and exit status 1.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "range_report/report.h"

namespace {

// Closes standard output, so that an error the system reports only at close
// (a network filesystem, a disk quota) is not lost. Both standard streams
// on it, std::cout and std::wcout, are detached first: the library flushes
// them at exit (std::wcout also through std::wcerr, which is tied to it),
// and flushing a closed stream is undefined. Detached, they reach nothing.
// REQUIRES: everything written to std::cout has been flushed.
bool close_standard_output() {
  std::cout.rdbuf(nullptr);
  std::wcout.rdbuf(nullptr);
  return std::fclose(stdout) == 0;
}

}  // namespace

int main() {
  const range_report::ReportStatus status =
      range_report::write_report(std::cout);
  if (status == range_report::ReportStatus::kCompanionTooLong) {
    std::fprintf(stderr,
                 "range_report: internal error: a companion too long for its "
                 "line\n");
    return 1;
  }
  if (status == range_report::ReportStatus::kComplete &&
      close_standard_output()) {
    return 0;
  }
  // errno still holds the reason the last write, flush or close failed.
  std::fprintf(stderr, "range_report: write error: %s\n", std::strerror(errno));
  return 1;
}
