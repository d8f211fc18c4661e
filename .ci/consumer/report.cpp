/*
 * Prints the pair before comparing, so that a mismatch still shows in the output.
 */
#include "report.h"

#include <cstdio>

bool consumer_report(const std::string& text, const std::string& companion,
                     const std::string& expected) {
  std::printf("%s -> %s\n", text.c_str(), companion.c_str());
  return companion == expected;
}
