// A test-only shared object, preloaded into every run of range_report that
// the program's tests start. It ends the run with status 99 if standard
// output still holds unwritten bytes when it is closed, or if anything uses
// the stream after its close. Using a closed FILE is undefined behaviour
// that the C library need not show, so it is looked for in two ways:
//  - the `stdout` variable is pointed at an inaccessible page once the
//    stream is closed, so that every call that reaches the stream through
//    it, whatever the call (printf, puts and their _chk forms among them),
//    faults there, and the fault is reported;
//  - the calls that take a stream are watched for the closed one, which a
//    copy of the old pointer (such as a C++ stream buffer holds) reaches.
// It reports on the descriptor named by STDOUT_GUARD_FD, or on standard
// error: "stdout_guard: loaded" when it starts and "stdout_guard: standard
// output closed" at the close, so that a run in which it was not loaded,
// or saw nothing, cannot pass for a clean one.

#include <dlfcn.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

int report_fd = STDERR_FILENO;
FILE* closed_stdout = nullptr;
// What `stdout` points at after the close; nothing may be read there.
char* poisoned = nullptr;
std::size_t poisoned_size = 0;

void say(const char* text) {
  const ssize_t written = write(report_fd, text, std::strlen(text));
  static_cast<void>(written);
}

// Reports "what" followed by "detail" and ends the run.
[[noreturn]] void violation(const char* what, const char* detail = "") {
  say("stdout_guard: ");
  say(what);
  say(detail);
  say("\n");
  _exit(99);
}

void on_fault(int, siginfo_t* info, void*) {
  const char* address = static_cast<const char*>(info->si_addr);
  if (address >= poisoned && address < poisoned + poisoned_size) {
    violation("standard output used through stdout after its fclose");
  }
  // Any other fault is the program's own: the handler was reset, so it
  // happens again with the default action.
}

__attribute__((constructor)) void start() {
  if (const char* fd = std::getenv("STDOUT_GUARD_FD")) {
    report_fd = std::atoi(fd);
  }
  poisoned_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* page = mmap(nullptr, poisoned_size, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) violation("cannot map the page for stdout");
  poisoned = static_cast<char*>(page);
  say("stdout_guard: loaded\n");
}

// Ends the run if `stream` is standard output after its close.
void check(FILE* stream, const char* call) {
  if (stream == nullptr) return;
  if (stream == closed_stdout || stream == reinterpret_cast<FILE*>(poisoned)) {
    violation(call, " on standard output after its fclose");
  }
}

template <typename Function>
Function* next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

void poison_stdout() {
  struct sigaction action = {};
  action.sa_sigaction = on_fault;
  action.sa_flags = static_cast<int>(SA_SIGINFO | SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
  stdout = reinterpret_cast<FILE*>(poisoned);
}

}  // namespace

extern "C" {

int fclose(FILE* stream) {
  static auto* real = next<int(FILE*)>("fclose");
  check(stream, "fclose");
  if (stream != stdout) return real(stream);
  if (__fpending(stream) != 0) {
    violation("standard output held unwritten bytes at its fclose");
  }
  // Once closed, the stream is gone, whether or not the close succeeded.
  const int result = real(stream);
  closed_stdout = stream;
  poison_stdout();
  say("stdout_guard: standard output closed\n");
  return result;
}

// Each call below checks its stream, then passes on to the C library's own.
#define GUARDED(RESULT, NAME, PARAMS, ARGS, STREAM) \
  RESULT NAME PARAMS {                              \
    static auto* real = next<RESULT PARAMS>(#NAME); \
    check(STREAM, #NAME);                           \
    return real ARGS;                               \
  }

GUARDED(int, fflush, (FILE * stream), (stream), stream)
GUARDED(int, fflush_unlocked, (FILE * stream), (stream), stream)
GUARDED(size_t, fwrite,
        (const void* data, size_t size, size_t count, FILE* stream),
        (data, size, count, stream), stream)
GUARDED(size_t, fwrite_unlocked,
        (const void* data, size_t size, size_t count, FILE* stream),
        (data, size, count, stream), stream)
GUARDED(int, fputc, (int c, FILE* stream), (c, stream), stream)
GUARDED(int, putc, (int c, FILE* stream), (c, stream), stream)
GUARDED(int, fputc_unlocked, (int c, FILE* stream), (c, stream), stream)
GUARDED(int, putc_unlocked, (int c, FILE* stream), (c, stream), stream)
GUARDED(int, __overflow, (FILE * stream, int c), (stream, c), stream)
GUARDED(int, fputs, (const char* text, FILE* stream), (text, stream), stream)
GUARDED(int, fputs_unlocked, (const char* text, FILE* stream), (text, stream),
        stream)
GUARDED(wint_t, fputwc, (wchar_t c, FILE* stream), (c, stream), stream)
GUARDED(wint_t, putwc, (wchar_t c, FILE* stream), (c, stream), stream)
GUARDED(wint_t, fputwc_unlocked, (wchar_t c, FILE* stream), (c, stream), stream)
GUARDED(wint_t, putwc_unlocked, (wchar_t c, FILE* stream), (c, stream), stream)
GUARDED(int, fputws, (const wchar_t* text, FILE* stream), (text, stream),
        stream)
GUARDED(int, fputws_unlocked, (const wchar_t* text, FILE* stream),
        (text, stream), stream)
GUARDED(int, vfprintf, (FILE * stream, const char* format, va_list args),
        (stream, format, args), stream)
GUARDED(int, __vfprintf_chk,
        (FILE * stream, int flag, const char* format, va_list args),
        (stream, flag, format, args), stream)
GUARDED(int, vfwprintf, (FILE * stream, const wchar_t* format, va_list args),
        (stream, format, args), stream)
GUARDED(int, __vfwprintf_chk,
        (FILE * stream, int flag, const wchar_t* format, va_list args),
        (stream, flag, format, args), stream)

// The variadic forms check their stream, then pass on to the C library's
// va_list form of the same call.
#define GUARDED_VARIADIC(NAME, VNAME, PARAMS, ARGS, VTYPE) \
  int NAME PARAMS {                                        \
    static auto* real = next<VTYPE>(#VNAME);               \
    check(stream, #NAME);                                  \
    va_list args;                                          \
    va_start(args, format);                                \
    const int result = real ARGS;                          \
    va_end(args);                                          \
    return result;                                         \
  }

GUARDED_VARIADIC(fprintf, vfprintf, (FILE * stream, const char* format, ...),
                 (stream, format, args), int(FILE*, const char*, va_list))
GUARDED_VARIADIC(__fprintf_chk, __vfprintf_chk,
                 (FILE * stream, int flag, const char* format, ...),
                 (stream, flag, format, args),
                 int(FILE*, int, const char*, va_list))
GUARDED_VARIADIC(fwprintf, vfwprintf,
                 (FILE * stream, const wchar_t* format, ...),
                 (stream, format, args), int(FILE*, const wchar_t*, va_list))
GUARDED_VARIADIC(__fwprintf_chk, __vfwprintf_chk,
                 (FILE * stream, int flag, const wchar_t* format, ...),
                 (stream, flag, format, args),
                 int(FILE*, int, const wchar_t*, va_list))

}  // extern "C"
