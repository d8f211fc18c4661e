// The failures of a check that loops over many cases. One slip in the rule
// can break a million of them, so the first few are kept whole and the
// rest only counted: a failing test prints a few lines, not one a case.

#ifndef RANGE_REPORT_TESTS_FAILURE_LIST_H_
#define RANGE_REPORT_TESTS_FAILURE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

class FailureList {
 public:
  static constexpr std::size_t kShown = 3;

  // Records the one-line account of a failure; an empty one is a pass.
  void add(std::string account);

  bool empty() const { return count_ == 0; }
  std::uint64_t count() const { return count_; }

  // The count, the first kShown accounts, one a line, and how many more
  // there were. Empty when nothing failed.
  std::string summary() const;

 private:
  std::uint64_t count_ = 0;
  std::vector<std::string> shown_;
};

// `text` with a line feed shown as \n, a backslash and a quote behind a
// backslash, and every other byte that is not printable ASCII as \xHH, so
// that an account of it stays on one line and reads as a quoted text.
std::string escaped(std::string_view text);

}  // namespace oracle

#endif  // RANGE_REPORT_TESTS_FAILURE_LIST_H_
