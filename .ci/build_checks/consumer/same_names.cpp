// A parent with global functions of its own named as range_report's: both
// of range_report's libraries link beside them, and each function is
// reached by its own name. Exits 0 when every call reached the one named.

#include <range_report/digit_sum_step.h>
#include <range_report/report.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

std::string digit_sum_step(std::string_view text) {
  return "the parent's step of " + std::string(text);
}

bool write_report(std::ostream& out) {
  out << "the parent's report\n";
  return true;
}

int main() {
  std::ostringstream ours;
  std::ostringstream theirs;
  const std::string last_line = "120: 112\n";
  const bool reached_each =
      digit_sum_step("10") == "the parent's step of 10" &&
      range_report::digit_sum_step("10") == "2" && write_report(ours) &&
      ours.str() == "the parent's report\n" &&
      range_report::write_report(theirs) &&
      theirs.str().rfind("-120: -121\n-119: -129\n", 0) == 0 &&
      theirs.str().size() > last_line.size() &&
      theirs.str().compare(theirs.str().size() - last_line.size(),
                           last_line.size(), last_line) == 0;
  std::printf("%s\n", reached_each ? "each function reached by its own name"
                                   : "a call reached the other function");
  return reached_each ? 0 : 1;
}
