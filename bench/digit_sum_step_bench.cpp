// Timings of the step rule and of the report. Absolute times vary on a
// shared machine; compare benchmarks of one run with each other.

#include <benchmark/benchmark.h>

#include <climits>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "long_texts.h"
#include "range_report/digit_sum_step.h"
#include "range_report/report.h"

namespace {

// Both ends of the report's range are included, -120 to 120, which makes 241 texts.
std::vector<std::string> report_texts() {
  std::vector<std::string> texts;
  for (std::int32_t n = range_report::kReportFirst;
       n != range_report::kReportLast + 1; ++n) {
    texts.push_back(std::to_string(n));
  }
  return texts;
}

// The texts are built before the timed loop, so that only the rule and the strings it returns are
// measured.
void BM_ReportTexts(benchmark::State& state) {
  const std::vector<std::string> texts = report_texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(range_report::digit_sum_step(text));
    }
  }
  // One iteration covers the whole list, so the count is scaled by its size to give a rate per
  // text.
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ReportTexts);

// INT_MIN takes the negative path, where the last 8 becomes 9; INT_MAX has a pivot, so its ending
// 47 becomes 39.
void BM_Extreme(benchmark::State& state, int n) {
  const std::string text = std::to_string(n);
  for (auto _ : state)
    benchmark::DoNotOptimize(range_report::digit_sum_step(text));
}
BENCHMARK_CAPTURE(BM_Extreme, int_min, INT_MIN);
BENCHMARK_CAPTURE(BM_Extreme, int_max, INT_MAX);

void BM_LongText(benchmark::State& state, Shape shape) {
  const std::string text =
      long_text(shape, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(range_report::digit_sum_step(text));
  // Complexity is fitted to the digit count, while the bytes below also include the sign of a
  // negative shape.
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
// The multiplier must be set before Range, which uses it to pick the lengths: 100, 1000 and so on
// up to 1,000,000.
#define LONG_TEXT_BENCHMARK(name, shape)      \
  BENCHMARK_CAPTURE(BM_LongText, name, shape) \
      ->RangeMultiplier(10)                   \
      ->Range(100, 1'000'000)                 \
      ->Complexity(benchmark::oN)
LONG_TEXT_BENCHMARK(nines, Shape::kNines);
LONG_TEXT_BENCHMARK(eight_nines, Shape::kEightNines);
LONG_TEXT_BENCHMARK(one_zeros, Shape::kOneZeros);
LONG_TEXT_BENCHMARK(negative_nines, Shape::kNegativeNines);
LONG_TEXT_BENCHMARK(negative_eight_nines, Shape::kNegativeEightNines);
LONG_TEXT_BENCHMARK(one_eights, Shape::kOneEights);

// Takes every character and drops it, and counts its flushes as successes.
class DiscardingBuffer : public std::streambuf {
 protected:
  // Returning eof would signal failure, so not_eof swaps it for another value.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  // Claims the full count, since a shorter one would set badbit and make write_report stop at its
  // first line.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_Report(benchmark::State& state) {
  DiscardingBuffer buffer;
  std::ostream out(&buffer);
  for (auto _ : state)
    benchmark::DoNotOptimize(range_report::write_report(out));
}
BENCHMARK(BM_Report);

// The same bytes and flushes as BM_Report, with nothing computed: the
// floor that the stream sets.
void BM_FixedReportText(benchmark::State& state) {
  // The real report is captured once, outside the timed loop.
  std::ostringstream report;
  range_report::write_report(report);
  std::vector<std::string> lines;
  std::istringstream in(report.str());
  // getline drops the line feed, so it is put back to keep each write byte for byte the same.
  for (std::string line; std::getline(in, line);) lines.push_back(line + '\n');

  DiscardingBuffer buffer;
  std::ostream out(&buffer);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      out << line;
      out.flush();
    }
    benchmark::DoNotOptimize(out.good());
  }
}
BENCHMARK(BM_FixedReportText);

}  // namespace

BENCHMARK_MAIN();
