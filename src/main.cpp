// range_report: prints the range report on standard output. A failed write,
// or a failed close of standard output after the last line, stops it with
// a message on standard error and exit status 1.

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
  if (range_report::write_report(std::cout) && close_standard_output())
    return 0;
  // errno still holds the reason the last write, flush or close failed.
  std::fprintf(stderr, "range_report: write error: %s\n", std::strerror(errno));
  return 1;
}
