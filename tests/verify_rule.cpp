// Checks that the digit-sum step of every 32-bit integer is exactly the
// companion worked out independently (oracle::check_companion), with a
// worker for each CPU the process may run on. Prints the first violations
// and exits 1 if there are any, or if it did not check exactly 2^32
// integers; otherwise ends with "verified 4294967296 integers, 0
// violations".

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "digit_sum_oracle.h"
#include "range_report/digit_sum_step.h"

namespace {

constexpr std::int64_t kCount = std::int64_t{1} << 32;
// Small enough that a stop request is seen within a fraction of a second.
constexpr std::int64_t kChunk = std::int64_t{1} << 20;
constexpr std::int64_t kChunks = kCount / kChunk;

// The integers of chunk `index`, smallest magnitudes first, alternating
// between n >= 0 and n < 0, so that a fault shows up in the first seconds.
std::pair<std::int64_t, std::int64_t> chunk_range(std::int64_t index) {
  const std::int64_t step = index / 2;
  if (index % 2 == 0) return {step * kChunk, (step + 1) * kChunk};
  return {-(step + 1) * kChunk, -step * kChunk};
}
constexpr std::size_t kMaxReported = 10;

struct Violation {
  std::int64_t n;
  std::string account;
};

class Verifier {
 public:
  // Checks chunks until none are left or a violation has been found.
  void work() {
    for (;;) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const std::int64_t index = next_chunk_.fetch_add(1);
      if (index >= kChunks) return;
      const auto [first, end] = chunk_range(index);
      for (std::int64_t n = first; n < end; ++n) check(n);
      checked_.fetch_add(end - first, std::memory_order_relaxed);
    }
  }

  std::int64_t checked() const { return checked_.load(); }
  bool stopped() const { return stop_.load(); }

  std::vector<Violation> violations() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::sort(violations_.begin(), violations_.end(),
              [](const Violation& a, const Violation& b) { return a.n < b.n; });
    return violations_;
  }
  std::int64_t violation_count() const { return violation_count_.load(); }

 private:
  void check(std::int64_t n) {
    const std::string text = std::to_string(n);
    std::string account =
        oracle::check_companion(text, range_report::digit_sum_step(text));
    if (account.empty()) return;
    violation_count_.fetch_add(1);
    stop_.store(true);
    std::lock_guard<std::mutex> lock(mutex_);
    if (violations_.size() < kMaxReported) {
      violations_.push_back({n, std::move(account)});
    }
  }

  std::atomic<std::int64_t> next_chunk_{0};
  std::atomic<std::int64_t> checked_{0};
  std::atomic<std::int64_t> violation_count_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Violation> violations_;
};

// The CPUs this process may run on, which taskset or a container's cpuset
// can make fewer than the machine has; the machine's count if the mask
// cannot be read.
unsigned usable_cpus() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  return std::thread::hardware_concurrency();
}

}  // namespace

int main() {
  const unsigned threads = std::max(1U, usable_cpus());
  const bool show_progress = isatty(STDERR_FILENO) != 0;
  const auto started = std::chrono::steady_clock::now();

  Verifier verifier;
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back([&verifier] { verifier.work(); });
  }
  while (show_progress && verifier.checked() < kCount && !verifier.stopped()) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::fprintf(stderr, "\rchecked %5.1f%%",
                 100.0 * static_cast<double>(verifier.checked()) /
                     static_cast<double>(kCount));
  }
  for (std::thread& worker : workers) worker.join();
  if (show_progress) std::fprintf(stderr, "\n");

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  const std::vector<Violation> violations = verifier.violations();
  for (const Violation& violation : violations) {
    std::printf("violation: %s\n", violation.account.c_str());
  }
  if (!violations.empty()) {
    std::printf("stopped after %lld violations (the first %zu shown)\n",
                static_cast<long long>(verifier.violation_count()),
                violations.size());
    return 1;
  }
  std::printf("took %.1f s on %u threads\n", seconds, threads);
  // A slip in the chunking must not pass for a check of every integer.
  if (verifier.checked() != kCount) {
    std::printf("checked %lld integers, not %lld\n",
                static_cast<long long>(verifier.checked()),
                static_cast<long long>(kCount));
    return 1;
  }
  std::printf("verified %lld integers, 0 violations\n",
              static_cast<long long>(kCount));
  return 0;
}
