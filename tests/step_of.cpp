// Prints the step rule's companion of each text given, one a line, so that
// what the docs show of the rule can be checked against the rule itself.
//   step_of TEXT...

#include <iostream>

#include "range_report/digit_sum_step.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::cout << range_report::digit_sum_step(argv[i]) << '\n';
  }
  return std::cout.flush() ? 0 : 1;
}
