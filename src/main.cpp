// range_report: prints "n: companion" for every n from -120 to 120, where
// the companion is the digit-sum step of n. Each line is flushed as soon
// as it ends. A failed write stops the report with a message on standard
// error and exit status 1.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "digit_sum_step.h"

namespace {

constexpr std::int32_t kFirst = -120;
constexpr std::int32_t kLast = 120;

}  // namespace

int main() {
  for (std::int32_t n = kFirst; n != kLast + 1; ++n) {
    // The line is put together first so that it goes to the stream in a
    // single call; every piece fits a string's inline buffer.
    std::string line = std::to_string(n);
    const std::string companion = digit_sum_step(line);
    line += ": ";
    line += companion;
    line += '\n';
    std::cout << line;
    std::cout.flush();
    if (!std::cout) {
      // errno still holds the reason the stream's write failed.
      std::fprintf(stderr, "range_report: write error: %s\n",
                   std::strerror(errno));
      return 1;
    }
  }
  return 0;
}
