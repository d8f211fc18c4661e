// A parent with global functions of its own named as range_report's: both
// of range_report's libraries link beside them, and each function is
// reached by its own name. range_report's report must be its lines as the
// rule it links makes them. Exits 0 when every call reached the one
// named, and says what differs otherwise.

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

// The line of `text` that holds position `at`, without its line feed.
std::string line_at(const std::string& text, std::size_t at) {
  const std::size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// Prints the first line where what a call gave parts from what it should
// have, and returns whether they are the same.
bool same(const char* call, const std::string& got,
          const std::string& expected) {
  if (got == expected) return true;
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) {
    ++at;
  }
  std::printf("%s gave \"%s\" where \"%s\" was expected\n", call,
              line_at(got, at).c_str(), line_at(expected, at).c_str());
  return false;
}

int main() {
  std::string lines;
  for (std::int32_t n = range_report::kReportFirst;
       n <= range_report::kReportLast; ++n) {
    const std::string text = std::to_string(n);
    lines += text + ": " + range_report::digit_sum_step(text) + "\n";
  }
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
  reached_each &= same("range_report::write_report", theirs.str(), lines);
  std::printf("%s\n", reached_each ? "each function reached by its own name"
                                   : "a call reached the other function");
  return reached_each ? 0 : 1;
}
