// Checks write_report against a stream buffer that records what each
// flush carries, so that it shows when every line leaves, not only what
// the report holds.

#include "range_report/report.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "digit_sum_oracle.h"
#include "failure_list.h"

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
  ASSERT_TRUE(range_report::write_report(out));
  EXPECT_EQ(buffer.pending, "") << "left unflushed when the report ended";
  ASSERT_EQ(buffer.synced.size(), 241U);
  oracle::FailureList failures;
  for (std::int32_t n = -120; n <= 120; ++n) {
    const std::string& load = buffer.synced[static_cast<std::size_t>(n + 120)];
    const std::string text = std::to_string(n);
    const std::string expected =
        text + ": " + oracle::expected_companion(text) + "\n";
    if (load != expected) {
      failures.add("flush " + std::to_string(n + 121) + " carried \"" +
                   oracle::escaped(load) + "\", expected \"" +
                   oracle::escaped(expected) + "\"");
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.summary();
}

// A line handed over in one call reaches an unbuffered descriptor in one
// write, and so arrives whole at a reader that shares it with others; a
// line streamed in pieces, or ended by std::endl, does not.
TEST(WriteReport, EachLineReachesTheStreamInOneCall) {
  RecordingBuffer buffer;
  std::ostream out(&buffer);
  ASSERT_TRUE(range_report::write_report(out));
  ASSERT_EQ(buffer.calls_per_sync.size(), 241U);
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
      {0, 120, 119, "a flush in the middle fails"},
      {241, 0, 240, "the last write fails"},
      {0, 241, 240, "the last flush fails"},
  };
  for (const Case& c : cases) {
    RecordingBuffer buffer;
    buffer.fail_write_at = c.fail_write_at;
    buffer.fail_sync_at = c.fail_sync_at;
    std::ostream out(&buffer);
    EXPECT_FALSE(range_report::write_report(out)) << c.shows;
    EXPECT_EQ(buffer.synced.size(), c.lines_delivered) << c.shows;
  }
}

}  // namespace
