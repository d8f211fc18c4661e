// range_report: prints the range report on standard output. A failed write
// stops it with a message on standard error and exit status 1.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "report.h"

int main() {
  if (write_report(std::cout)) return 0;
  // errno still holds the reason the stream's last write failed.
  std::fprintf(stderr, "range_report: write error: %s\n", std::strerror(errno));
  return 1;
}
