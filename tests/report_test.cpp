// Checks write_report against a stream buffer that records what each
// flush carries, so that it shows when every line leaves, not only what
// the report holds.

#include "range_report/report.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "expected_report.h"
#include "range_report/digit_sum_step.h"

namespace range_report {

// Names a status in a failed test's account, which would otherwise show
// its bytes. Found by GoogleTest in the status's own namespace.
void PrintTo(ReportStatus status, std::ostream* os) {
  switch (status) {
    case ReportStatus::kComplete:
      *os << "kComplete";
      return;
    case ReportStatus::kWriteFailed:
      *os << "kWriteFailed";
      return;
    case ReportStatus::kCompanionTooLong:
      *os << "kCompanionTooLong";
      return;
  }
  *os << "a status of no name";
}

}  // namespace range_report

namespace {

// Holds what is written until a sync, then records it as that sync's
// load. It can be told to fail the k-th write call or the k-th sync
// (counting from 1; 0: never), as a full disk or a closed pipe would.
class RecordingBuffer : public std::streambuf {
 public:
  std::size_t fail_write_at = 0;
  std::size_t fail_sync_at = 0;

  std::vector<std::string> synced;  // what each sync carried, in order
  // How many write calls each sync's load arrived in, in order.
  std::vector<std::size_t> calls_per_sync;
  std::string pending;  // written since the last sync

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    ++pending_calls_;
    if (++writes_ == fail_write_at) return 0;
    pending.append(data, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  int sync() override {
    if (synced.size() + 1 == fail_sync_at) return -1;
    synced.push_back(pending);
    calls_per_sync.push_back(pending_calls_);
    pending.clear();
    pending_calls_ = 0;
    return 0;
  }

 private:
  std::size_t writes_ = 0;
  std::size_t pending_calls_ = 0;
};

TEST(WriteReport, EachFlushCarriesExactlyTheLineJustEnded) {
  RecordingBuffer buffer;
  std::ostream out(&buffer);
  ASSERT_EQ(range_report::write_report(out),
            range_report::ReportStatus::kComplete);
  EXPECT_EQ(buffer.pending, "") << "left unflushed when the report ended";
  const std::string difference = oracle::difference(
      buffer.synced, oracle::expected_report_lines(), "flush");
  EXPECT_TRUE(difference.empty()) << difference;
}

// A line handed over in one call reaches an unbuffered descriptor in one
// write, and so arrives whole at a reader that shares it with others; a
// line streamed in pieces, or ended by std::endl, does not.
TEST(WriteReport, EachLineReachesTheStreamInOneCall) {
  RecordingBuffer buffer;
  std::ostream out(&buffer);
  ASSERT_EQ(range_report::write_report(out),
            range_report::ReportStatus::kComplete);
  ASSERT_EQ(buffer.calls_per_sync.size(), buffer.synced.size());
  for (std::size_t i = 0; i < buffer.calls_per_sync.size(); ++i) {
    EXPECT_EQ(buffer.calls_per_sync[i], 1U)
        << "the line \""
        << buffer.synced[i].substr(0, buffer.synced[i].size() - 1)
        << "\" reached the stream in " << buffer.calls_per_sync[i]
        << " calls, not in one";
  }
}

TEST(WriteReport, FailsWhenALineDoesNotReachTheStream) {
  struct Case {
    std::size_t fail_write_at;
    std::size_t fail_sync_at;
    std::size_t lines_delivered;
    const char* shows;
  } const cases[] = {
      {1, 0, 0, "the first write fails"},
      {0, 1, 0, "the first flush fails"},
      {0, oracle::kLines / 2, oracle::kLines / 2 - 1,
       "a flush in the middle fails"},
      {oracle::kLines, 0, oracle::kLines - 1, "the last write fails"},
      {0, oracle::kLines, oracle::kLines - 1, "the last flush fails"},
  };
  for (const Case& c : cases) {
    RecordingBuffer buffer;
    buffer.fail_write_at = c.fail_write_at;
    buffer.fail_sync_at = c.fail_sync_at;
    std::ostream out(&buffer);
    EXPECT_EQ(range_report::write_report(out),
              range_report::ReportStatus::kWriteFailed)
        << c.shows;
    EXPECT_EQ(buffer.synced.size(), c.lines_delivered) << c.shows;
  }
}

// A rule that breaks its contract with a companion longer than any 32-bit
// n's stops the report before that line: nothing of it is written, and
// every line before it is whole. The longest line of a 32-bit n is its
// text of at most 11 characters and a companion of at most 12 (a '-' and a
// '1' before 10 digits), with what the line's format puts around them.
std::size_t companion_length_for_seven = 0;

std::string long_companion_for_seven(std::string_view text) {
  if (text == "7") return std::string(companion_length_for_seven, '9');
  return range_report::digit_sum_step(text);
}

TEST(WriteReport, StopsBeforeACompanionTooLongForItsLine) {
  const std::size_t line_of_seven =
      static_cast<std::size_t>(7 - oracle::kFirst);
  const std::size_t longest_line = 11 + 12 + oracle::report_line("", "").size();
  const std::size_t fits = longest_line - oracle::report_line("7", "").size();
  struct Case {
    std::size_t length;
    range_report::ReportStatus status;
    std::size_t lines_written;
    const char* shows;
  } const cases[] = {
      {fits, range_report::ReportStatus::kComplete, oracle::kLines,
       "a companion that just fits is written"},
      {fits + 1, range_report::ReportStatus::kCompanionTooLong, line_of_seven,
       "one character more stops the report"},
      {40, range_report::ReportStatus::kCompanionTooLong, line_of_seven,
       "far too long stops it too"},
  };
  for (const Case& c : cases) {
    companion_length_for_seven = c.length;
    RecordingBuffer buffer;
    std::ostream out(&buffer);
    EXPECT_EQ(range_report::write_report(out, long_companion_for_seven),
              c.status)
        << c.shows;
    EXPECT_EQ(buffer.pending, "") << c.shows;
    std::vector<std::string> expected = oracle::expected_report_lines();
    expected.resize(c.lines_written);
    if (c.lines_written > line_of_seven) {
      expected[line_of_seven] =
          oracle::report_line("7", std::string(c.length, '9'));
    }
    const std::string difference =
        oracle::difference(buffer.synced, expected, "flush");
    EXPECT_TRUE(difference.empty()) << c.shows << ": " << difference;
  }
}

}  // namespace
