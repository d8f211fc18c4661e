// What the tests expect, printed for checking the docs against it, apart
// from the program: with no argument, the report, line by line; with
// texts, the expected companion of each, one a line. The docs then say
// what the tests hold true, and a slip in the program leaves them be.
//   expected_of [TEXT...]

#include <iostream>
#include <string>

#include "digit_sum_oracle.h"
#include "expected_report.h"

int main(int argc, char** argv) {
  if (argc == 1) {
    for (const std::string& line : oracle::expected_report_lines()) {
      std::cout << line;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (!oracle::is_decimal_text(argv[i])) {
      std::cerr << "expected_of: " << argv[i] << " is not a decimal text\n";
      return 2;
    }
    std::cout << oracle::expected_companion(argv[i]) << '\n';
  }
  return std::cout.flush() ? 0 : 1;
}
