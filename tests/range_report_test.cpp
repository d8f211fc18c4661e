// Runs range_report as a child process and checks what reaches its
// standard output and standard error, and how it ends. Every run has the
// test-only stdout guard preloaded, which ends it with status 99 if
// standard output is used after its close or closed with bytes unwritten.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "expected_report.h"
#include "failure_list.h"

namespace {

enum class Output { kPipe, kDevFull, kClosed, kFile };
enum class Input { kDevNull, kDevZero, kClosed };

struct Launch {
  std::string program = RANGE_REPORT_PATH;
  std::vector<std::string> args;
  std::vector<std::string> env;
  Output output = Output::kPipe;
  // With Output::kFile: the file, and the most bytes it may grow to (0: no
  // limit). Past the limit a write raises SIGXFSZ, or, with the signal
  // ignored, fails with EFBIG.
  std::string output_file;
  rlim_t output_file_limit = 0;
  bool sigxfsz_ignored = true;
  Input input = Input::kDevNull;
  // With a pipe: how many writes to take before closing our end.
  std::size_t read_at_most = SIZE_MAX;
  // What the stdout guard must report beyond that it loaded; empty for a
  // run in which it finds nothing wrong.
  std::string guard_reports;
  // The child starts with SIGPIPE ignored instead of at its default action.
  bool sigpipe_ignored = false;
  // Every close of descriptor 1 fails with EIO, as on a filesystem that
  // reports a write error only at close.
  bool close_of_stdout_fails = false;
};

struct Outcome {
  std::vector<std::string> writes;  // one entry per write the child made
  std::string stdout_text;
  std::string stderr_text;
  std::string guard_text;  // what the stdout guard reported
  int status = 0;
};

constexpr const char* kGuardLoaded = "stdout_guard: loaded\n";
constexpr const char* kGuardSawClose =
    "stdout_guard: loaded\n"
    "stdout_guard: standard output closed\n";

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// The audit architecture that a seccomp filter sees for the system calls
// of code compiled as this file is (the program is built for the same
// target); 0 for a target that this test does not know, where a filter
// would be passed by every call. x32 calls also come as x86-64, with their
// own numbers, which __NR_close then is.
#if defined(__x86_64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_I386;
#elif defined(__aarch64__) && !defined(__AARCH64EB__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && !defined(__ARMEB__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_ARM;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_PPC64LE;
#elif defined(__s390x__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_S390X;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_RISCV64;
#else
constexpr std::uint32_t kAuditArch = 0;
#endif

// The machine's name, as uname gives it.
std::string machine_name() {
  utsname name{};
  return uname(&name) == 0 ? name.machine : "an unknown machine";
}

// Makes every close of descriptor 1 fail with EIO, whichever library call
// makes it, for this process and what it execs. Async-signal-safe, for use
// between fork and exec. Returns whether the filter is in place.
// REQUIRES: kAuditArch != 0.
bool fail_closes_of_standard_output() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
  };
  sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Ends a child that could not be set up, with a word on its standard error.
[[noreturn]] void child_fails(const char* what) {
  // Nothing is left to do if even this write fails.
  const ssize_t written = write(STDERR_FILENO, what, std::strlen(what));
  static_cast<void>(written);
  _exit(127);
}

// Opens `path` as descriptor `fd`, or ends the child.
void open_as(int fd, const char* path, int flags) {
  const int opened = open(path, flags | O_CLOEXEC);
  if (opened < 0 || dup2(opened, fd) < 0) child_fails("cannot open a file\n");
}

// Sets up the child's descriptors and signals, then execs the program.
// Only async-signal-safe calls: it runs between fork and exec.
[[noreturn]] void exec_program(const Launch& run, int out_write, int err_write,
                               int guard_write, char** argv, char** envp) {
  if (dup2(err_write, STDERR_FILENO) < 0) _exit(127);
  // The guard's descriptor stays open across exec, under its own number.
  if (fcntl(guard_write, F_SETFD, 0) != 0) {
    child_fails("cannot pass on the guard's descriptor\n");
  }
  // A child that hangs must not outlive a test that ctest has timed out.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
    child_fails("cannot set PDEATHSIG\n");
  }
  switch (run.input) {
    case Input::kDevNull:
      open_as(STDIN_FILENO, "/dev/null", O_RDONLY);
      break;
    case Input::kDevZero:
      open_as(STDIN_FILENO, "/dev/zero", O_RDONLY);
      break;
    case Input::kClosed:
      close(STDIN_FILENO);
      break;
  }
  switch (run.output) {
    case Output::kPipe:
      if (dup2(out_write, STDOUT_FILENO) < 0) {
        child_fails("cannot dup stdout\n");
      }
      break;
    case Output::kDevFull:
      open_as(STDOUT_FILENO, "/dev/full", O_WRONLY);
      break;
    case Output::kClosed:
      close(STDOUT_FILENO);
      break;
    case Output::kFile:
      open_as(STDOUT_FILENO, run.output_file.c_str(), O_WRONLY | O_TRUNC);
      if (run.output_file_limit != 0) {
        const rlimit limit = {run.output_file_limit, run.output_file_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
          child_fails("cannot limit the file size\n");
        }
        signal(SIGXFSZ, run.sigxfsz_ignored ? SIG_IGN : SIG_DFL);
      }
      break;
  }
  // The broken-pipe action is the one asked for, whatever ours is.
  signal(SIGPIPE, run.sigpipe_ignored ? SIG_IGN : SIG_DFL);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigprocmask(SIG_SETMASK, &no_signals, nullptr);
  if (run.close_of_stdout_fails && !fail_closes_of_standard_output()) {
    child_fails("cannot install the seccomp filter\n");
  }
  execve(run.program.c_str(), argv, envp);
  child_fails("cannot exec the program\n");
}

// The guard's path as LD_PRELOAD can take it. The dynamic linker splits
// LD_PRELOAD at spaces and colons, which the build folder's path may hold:
// such a path is reached through a link in a fresh folder of its own, made
// where the path holds neither. No /proc is needed, so the tests run in a
// chroot or a sandbox without one.
class PreloadableGuard {
 public:
  PreloadableGuard() {
    const std::string guard = STDOUT_GUARD_PATH;
    if (guard.find_first_of(" :") == std::string::npos) {
      path_ = guard;
      return;
    }
    std::string folder = "/tmp/range_report_guard.XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
      ADD_FAILURE() << "cannot make " << folder << ": " << std::strerror(errno);
      return;
    }
    folder_ = folder;
    path_ = folder + "/stdout_guard.so";
    if (symlink(guard.c_str(), path_.c_str()) != 0) {
      ADD_FAILURE() << "cannot link " << path_ << " to " << guard << ": "
                    << std::strerror(errno);
    }
  }
  ~PreloadableGuard() {
    if (folder_.empty()) return;
    unlink(path_.c_str());
    rmdir(folder_.c_str());
  }
  PreloadableGuard(const PreloadableGuard&) = delete;
  PreloadableGuard& operator=(const PreloadableGuard&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string folder_;  // the link's folder, when there is one
  std::string path_;
};

const PreloadableGuard& preloadable_guard() {
  static const PreloadableGuard guard;
  return guard;
}

// Standard output is a pipe in packet mode, so that every write the child
// makes arrives as one read of its own, and with room for only a page, so
// that a reader that stops early finds the child still writing, not done.
Outcome run_program(const Launch& run) {
  int out[2];
  int err[2];
  int guard[2];
  EXPECT_EQ(pipe2(out, O_DIRECT | O_CLOEXEC), 0);
  EXPECT_GT(fcntl(out[0], F_SETPIPE_SZ, 4096), 0);
  EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(guard, O_CLOEXEC), 0);

  std::vector<std::string> argv_text = {run.program};
  argv_text.insert(argv_text.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  // In a sanitizer build the preload comes before the sanitizer's runtime,
  // which the runtime accepts only when told to.
  std::vector<std::string> env_text = run.env;
  env_text.insert(env_text.end(),
                  {"LD_PRELOAD=" + preloadable_guard().path(),
                   "STDOUT_GUARD_FD=" + std::to_string(guard[1]),
                   "ASAN_OPTIONS=verify_asan_link_order=0"});
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    exec_program(run, out[1], err[1], guard[1], argv.data(), envp.data());
  }
  EXPECT_GT(pid, 0) << std::strerror(errno);
  close(out[1]);
  close(err[1]);
  close(guard[1]);

  Outcome outcome;
  char message[65536];
  while (outcome.writes.size() < run.read_at_most) {
    const ssize_t got = read(out[0], message, sizeof message);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    outcome.writes.emplace_back(message, static_cast<std::size_t>(got));
    outcome.stdout_text += outcome.writes.back();
  }
  close(out[0]);
  outcome.stderr_text = read_all(err[0]);
  close(err[0]);
  outcome.guard_text = read_all(guard[0]);
  close(guard[0]);
  EXPECT_EQ(waitpid(pid, &outcome.status, 0), pid);
  // Whatever else a test expects, the guard ran and found nothing wrong,
  // or what the test planted for it.
  if (run.guard_reports.empty()) {
    EXPECT_TRUE(outcome.guard_text == kGuardLoaded ||
                outcome.guard_text == kGuardSawClose)
        << outcome.guard_text;
  } else {
    EXPECT_EQ(outcome.guard_text, kGuardLoaded + run.guard_reports);
  }
  return outcome;
}

bool exited_with(const Outcome& outcome, int code) {
  return WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == code;
}

bool killed_by(const Outcome& outcome, int signal) {
  return WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == signal;
}

// A write that meets SIGNAL ends the program by it, with no message, where
// the signal is at its default; where it is ignored, the write fails
// instead, and the program reports MESSAGE and exits with status 1.
void expect_ended_as_the_signal_says(const Outcome& outcome, int signal,
                                     bool ignored, const std::string& message) {
  EXPECT_TRUE(ignored ? exited_with(outcome, 1) : killed_by(outcome, signal))
      << "status " << outcome.status << ", the signal "
      << (ignored ? "ignored" : "at its default");
  EXPECT_EQ(outcome.stderr_text, ignored ? message : "");
}

// The companion on the report's line for the given n, or "" when the line
// has another shape.
std::string companion_on(const std::string& line, std::int32_t n) {
  const std::string empty = oracle::report_line(std::to_string(n), "");
  const std::size_t prefix = empty.size() - 1;  // all but the line feed
  if (line.compare(0, prefix, empty, 0, prefix) != 0 || line.back() != '\n') {
    return "";
  }
  return line.substr(prefix, line.size() - prefix - 1);
}

// Whether `text` is the whole report, line for line; if not, where it
// parts from it.
testing::AssertionResult is_the_report(const std::string& text) {
  const std::string difference = oracle::difference(
      oracle::lines_of(text), oracle::expected_report_lines());
  if (difference.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << difference;
}

const Outcome& normal_run() {
  static const Outcome outcome = run_program(Launch{});
  return outcome;
}

TEST(RangeReport, EveryLineIsExactlyItsCompanionInOrder) {
  const Outcome& outcome = normal_run();
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_EQ(outcome.stderr_text, "");
  EXPECT_TRUE(is_the_report(outcome.stdout_text));
}

// The lines the report's description cites, from its start, its middle and
// its end; EveryLineIsExactlyItsCompanionInOrder checks where each stands.
TEST(RangeReport, CitedLines) {
  const std::vector<std::string> lines =
      oracle::lines_of(normal_run().stdout_text);
  const std::multiset<std::string> all(lines.begin(), lines.end());
  oracle::FailureList failures;
  for (const char* line :
       {"-120: -121\n", "-119: -129\n", "-118: -119\n", "-9: -19\n", "-1: -2\n",
        "0: -1\n", "1: -2\n", "9: -19\n", "10: 2\n", "18: -19\n", "99: -199\n",
        "100: 20\n", "120: 112\n"}) {
    // A cited line outside the report's range is not looked for.
    const std::int32_t n = std::stoi(line);
    if (n < oracle::kFirst || n > oracle::kLast) continue;
    if (all.count(line) != 1) {
      failures.add("the line \"" + oracle::escaped(line) + "\" is there " +
                   std::to_string(all.count(line)) + " times, not once");
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.summary();
}

// The kinds of companion that the report's description counts, for n from
// -120 to 120.
TEST(RangeReport, CompanionKindsAreCountedAsExpected) {
  // The counts hold for -120 to 120; a report over another range is
  // counted where the two meet.
  const std::int32_t counted_first = std::max(-120, oracle::kFirst);
  const std::int32_t counted_last = std::min(120, oracle::kLast);
  const std::vector<std::string> lines =
      oracle::lines_of(normal_run().stdout_text);
  ASSERT_TRUE(is_the_report(normal_run().stdout_text));
  std::set<std::int32_t> expected_negative = {
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  18, 19, 28, 29,
      38, 39, 48, 49, 58, 59, 68, 69, 78, 79, 88, 89, 98, 99};
  std::set<std::int32_t> expected_shorter = {10,  11,  12,  13,  14,  15,  16,
                                             17,  100, 101, 102, 103, 104, 105,
                                             106, 107, 108, 109, 118, 119};
  for (std::set<std::int32_t>* expected :
       {&expected_negative, &expected_shorter}) {
    std::erase_if(*expected, [&](std::int32_t n) {
      return n < counted_first || n > counted_last;
    });
  }
  std::set<std::int32_t> negative;
  std::set<std::int32_t> shorter;
  for (std::int32_t n = counted_first; n <= counted_last; ++n) {
    const std::string companion =
        companion_on(lines[static_cast<std::size_t>(n - oracle::kFirst)], n);
    ASSERT_NE(companion, "") << "the line of " << n;
    if (n < 0) {
      EXPECT_EQ(companion[0], '-') << n;
    } else if (companion[0] == '-') {
      negative.insert(n);
    } else if (companion.size() < std::to_string(n).size()) {
      shorter.insert(n);
    }
  }
  EXPECT_EQ(negative, expected_negative);
  EXPECT_EQ(shorter, expected_shorter);
}

TEST(RangeReport, EachLineIsOneWrite) {
  const std::string difference = oracle::difference(
      normal_run().writes, oracle::expected_report_lines(), "write");
  EXPECT_TRUE(difference.empty()) << difference;
}

// No locale groups or changes a number of at most three digits, so a locale
// that exists cannot show whether the program consults one. One that does
// not exist can: asking for the user's locale then throws
// (std::locale("")) or fails, while a program that asks for none prints
// its report as always.
TEST(RangeReport, IgnoresArgumentsEnvironmentLocaleAndInput) {
  const std::string missing = "xx_XX.UTF-8";
  struct Run {
    const char* with;
    Launch launch;
  };
  std::vector<Run> runs(6);
  runs[0] = {"the argument --help", {}};
  runs[0].launch.args = {"--help"};
  runs[1] = {"four arguments", {}};
  runs[1].launch.args = {"-5", "7", "--version", ""};
  runs[2] = {"a locale that does not exist", {}};
  runs[2].launch.env = {"LC_ALL=" + missing, "LANG=" + missing,
                        "LC_NUMERIC=" + missing};
  runs[3] = {"POSIXLY_CORRECT, COLUMNS and TERM set", {}};
  runs[3].launch.env = {"POSIXLY_CORRECT=1", "COLUMNS=10", "TERM=dumb"};
  runs[4] = {"standard input /dev/zero", {}};
  runs[4].launch.input = Input::kDevZero;
  runs[5] = {"standard input closed", {}};
  runs[5].launch.input = Input::kClosed;
  for (const Run& run : runs) {
    const Outcome outcome = run_program(run.launch);
    EXPECT_TRUE(exited_with(outcome, 0))
        << "with " << run.with << ": status " << outcome.status;
    EXPECT_EQ(outcome.stderr_text, "") << "with " << run.with;
    EXPECT_TRUE(is_the_report(outcome.stdout_text)) << "with " << run.with;
  }
}

TEST(RangeReport, WriteErrorsAreReported) {
  struct Case {
    Output output;
    const char* message;
  } const cases[] = {
      {Output::kDevFull,
       "range_report: write error: No space left on device\n"},
      {Output::kClosed, "range_report: write error: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    Launch run;
    run.output = c.output;
    const Outcome outcome = run_program(run);
    EXPECT_TRUE(exited_with(outcome, 1)) << c.message;
    EXPECT_EQ(outcome.stderr_text, c.message);
  }
}

// Only the last line's write fails: the file may grow to one byte short of
// the report, so the last write is cut short and its rest is refused. The
// program is ended by SIGXFSZ, or reports the failure where it is ignored.
TEST(RangeReport, WritePastTheFileSizeLimit) {
  const std::string& report = normal_run().stdout_text;
  ASSERT_FALSE(report.empty());
  for (const bool ignored : {false, true}) {
    std::string path =
        (std::filesystem::temp_directory_path() / "range_report_test.XXXXXX")
            .string();
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    Launch run;
    run.output = Output::kFile;
    run.output_file = path;
    run.output_file_limit = report.size() - 1;
    run.sigxfsz_ignored = ignored;
    const Outcome outcome = run_program(run);
    const std::string written = read_all(fd);
    close(fd);
    unlink(path.c_str());
    expect_ended_as_the_signal_says(
        outcome, SIGXFSZ, ignored,
        "range_report: write error: File too large\n");
    EXPECT_TRUE(written == report.substr(0, report.size() - 1))
        << written.size() << " bytes written";
  }
}

// The guard, preloaded into every run, also says when it saw the close:
// after a whole report it must have, with nothing left unwritten.
TEST(RangeReport, StandardOutputIsClosedWithNothingPending) {
  const Outcome& outcome = normal_run();
  EXPECT_TRUE(exited_with(outcome, 0)) << "status " << outcome.status;
  EXPECT_EQ(outcome.guard_text, kGuardSawClose);
}

// The guard itself, at its edge: a close with one byte unwritten ends the
// run with status 99, saying so; a close with none passes.
TEST(StdoutGuard, EndsARunThatClosesWithOneByteUnwritten) {
  const struct {
    const char* bytes;
    int status;
    const char* reports;
  } cases[] = {
      {"1", 99,
       "stdout_guard: standard output held unwritten bytes at its fclose\n"},
      {"0", 0, "stdout_guard: standard output closed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes) + " bytes unwritten at the close");
    Launch run;
    run.program = UNFLUSHED_CLOSE_PATH;
    run.args = {c.bytes};
    run.guard_reports = c.reports;
    const Outcome outcome = run_program(run);
    EXPECT_TRUE(exited_with(outcome, c.status))
        << c.bytes << " bytes unwritten at the close: status "
        << outcome.status;
  }
}

TEST(RangeReport, FailedCloseIsReportedAfterTheWholeReport) {
  if (kAuditArch == 0) {
    GTEST_SKIP() << "no seccomp audit architecture is known here for "
                 << machine_name() << ", so the close cannot be made to fail";
  }
  Launch run;
  run.close_of_stdout_fails = true;
  const Outcome outcome = run_program(run);
  EXPECT_TRUE(exited_with(outcome, 1)) << "status " << outcome.status;
  EXPECT_EQ(outcome.stderr_text,
            "range_report: write error: Input/output error\n");
  EXPECT_EQ(outcome.guard_text, kGuardSawClose);
  EXPECT_TRUE(is_the_report(outcome.stdout_text));
}

// A rule that gives a companion too long for its line (n = 7, in a build of
// the program with such a rule) stops the program with a message and
// status 1, after the whole lines before it and nothing of its own.
TEST(RangeReport, CompanionTooLongStopsTheProgram) {
  Launch run;
  run.program = LONG_COMPANION_PATH;
  const Outcome outcome = run_program(run);
  EXPECT_TRUE(exited_with(outcome, 1)) << "status " << outcome.status;
  EXPECT_EQ(outcome.stderr_text,
            "range_report: internal error: a companion too long for its "
            "line\n");
  std::vector<std::string> before = oracle::expected_report_lines();
  before.resize(static_cast<std::size_t>(7 - oracle::kFirst));
  const std::string difference =
      oracle::difference(oracle::lines_of(outcome.stdout_text), before);
  EXPECT_TRUE(difference.empty()) << difference;
}

// Under the German locale that the build made in its own folder
// (TEST_LOCALES), a program that asks for the locale gets the C library's
// German messages, as translated_message shows, while range_report's
// message stays in English. Where RANGE_REPORT_TEST_NEEDS_LOCALE is set,
// as in CI, a machine that cannot show this fails the test instead of
// skipping it.
TEST(RangeReport, WriteErrorIsNotTranslated) {
  const auto cannot_show = [](const std::string& why) {
    const std::string how =
        why +
        ", so the untranslated message cannot be shown; it needs Debian's "
        "locales (for localedef's sources, from which the build makes the "
        "German locale) and libc-l10n (the German messages)";
    if (std::getenv("RANGE_REPORT_TEST_NEEDS_LOCALE") != nullptr) {
      ADD_FAILURE() << how;
    } else {
      GTEST_SKIP() << how;
    }
  };
  const std::string locales = TEST_LOCALES;
  if (locales.empty()) {
    return cannot_show("the build made no German locale");
  }
  const std::vector<std::string> german = {"LOCPATH=" + locales,
                                           "LC_ALL=de_DE.UTF-8",
                                           "LANG=de_DE.UTF-8", "LANGUAGE=de"};
  Launch asks;
  asks.program = TRANSLATED_MESSAGE_PATH;
  asks.env = german;
  const Outcome translated = run_program(asks);
  ASSERT_TRUE(exited_with(translated, 0)) << translated.stderr_text;
  const std::string english = std::string(std::strerror(ENOSPC)) + "\n";
  if (translated.stdout_text == english) {
    return cannot_show("a program under " + locales +
                       "/de_DE.UTF-8 got the English message");
  }

  Launch run;
  run.output = Output::kDevFull;
  run.env = german;
  const Outcome outcome = run_program(run);
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.stderr_text,
            "range_report: write error: No space left on device\n")
      << "where a program asking for the locale says "
      << translated.stdout_text;
}

TEST(RangeReport, ReaderClosingEarly) {
  for (const bool ignored : {false, true}) {
    Launch run;
    run.read_at_most = 1;
    run.sigpipe_ignored = ignored;
    const Outcome outcome = run_program(run);
    EXPECT_EQ(outcome.stdout_text, oracle::expected_report_lines().front());
    expect_ended_as_the_signal_says(outcome, SIGPIPE, ignored,
                                    "range_report: write error: Broken pipe\n");
  }
}

}  // namespace
