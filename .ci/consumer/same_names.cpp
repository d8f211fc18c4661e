// A parent with global functions of its own named as range_report's: both
// of range_report's libraries link beside them, and each function is
// reached by its own name. Each line of range_report's report must hold
// the companion of range_report's own rule, whatever the line's format.
// Exits 0 when every call reached the one named, and says what differs
// otherwise.

#include <range_report/digit_sum_step.h>
#include <range_report/report.h>

#include <cstddef>
#include <cstdint>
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

// Prints what a call gave where it should have given `expected`, and
// returns whether they are the same.
bool same(const char* call, const std::string& got,
          const std::string& expected) {
  if (got == expected) return true;
  std::printf("%s gave \"%s\" where \"%s\" was expected\n", call, got.c_str(),
              expected.c_str());
  return false;
}

// Whether each line of `report` is n's text, a separator of no digit and
// then the companion that range_report's own rule gives, for n from
// kReportFirst to kReportLast; prints the first line that is not.
bool lines_from_its_own_rule(const std::string& report) {
  std::istringstream lines(report);
  std::string line;
  std::int32_t n = range_report::kReportFirst;
  for (; std::getline(lines, line); ++n) {
    const std::string text = std::to_string(n);
    const std::string companion = range_report::digit_sum_step(text);
    const bool fits = n <= range_report::kReportLast &&
                      line.size() > text.size() + companion.size();
    const std::string between =
        fits ? line.substr(text.size(),
                           line.size() - text.size() - companion.size())
             : "";
    if (!fits || line.compare(0, text.size(), text) != 0 ||
        line.compare(line.size() - companion.size(), companion.size(),
                     companion) != 0 ||
        between.find_first_of("0123456789") != std::string::npos) {
      std::printf(
          "range_report::write_report gave \"%s\" where n %d and its "
          "companion %s were expected\n",
          line.c_str(), static_cast<int>(n), companion.c_str());
      return false;
    }
  }
  if (n != range_report::kReportLast + 1) {
    std::printf("range_report::write_report stopped before n %d\n",
                static_cast<int>(n));
    return false;
  }
  return true;
}

int main() {
  std::ostringstream ours;
  std::ostringstream theirs;
  bool reached_each = same("digit_sum_step(\"10\")", digit_sum_step("10"),
                           "the parent's step of 10");
  reached_each &= same("range_report::digit_sum_step(\"10\")",
                       range_report::digit_sum_step("10"), "2");
  reached_each &= write_report(ours);
  reached_each &= same("write_report", ours.str(), "the parent's report\n");
  reached_each &= range_report::write_report(theirs) ==
                  range_report::ReportStatus::kComplete;
  reached_each &= lines_from_its_own_rule(theirs.str());
  std::printf("%s\n", reached_each ? "each function reached by its own name"
                                   : "a call reached the other function");
  return reached_each ? 0 : 1;
}
