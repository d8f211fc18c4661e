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
#include <utility>

#include "digit_sum_step.h"

namespace {

constexpr std::int32_t kFirst = -120;
constexpr std::int32_t kLast = 120;

}  // namespace

int main() {
  for (std::int32_t n = kFirst; n != kLast + 1; ++n) {
    std::string text = std::to_string(n);
    errno = 0;
    std::cout << text << ": ";
    std::cout << digit_sum_step(std::move(text)) << '\n';
    std::cout.flush();
    if (!std::cout) {
      const int reason = errno;
      std::fprintf(stderr, "range_report: write error%s%s\n",
                   reason != 0 ? ": " : "",
                   reason != 0 ? std::strerror(reason) : "");
      return 1;
    }
  }
  return 0;
}
