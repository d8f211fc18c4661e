// A test-only shared object, preloaded into a run of range_report: it
// watches the C library's calls on standard output and ends the run with
// status 99 and a message on standard error if any call uses the stream
// after it has been closed. Using a closed FILE is undefined behaviour
// that the C library need not show, so it is looked for at the calls.
// When it sees the close it says so on standard error, so that a run in
// which it was not loaded, or saw nothing, cannot pass for a clean one.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

FILE* closed_stdout = nullptr;

void say(const char* text) {
  const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(written);
}

// Ends the run if `stream` is standard output after its close.
void check(FILE* stream, const char* call) {
  if (stream == nullptr || stream != closed_stdout) return;
  say("stdout_guard: ");
  say(call);
  say(" on standard output after its fclose\n");
  _exit(99);
}

template <typename Function>
Function* next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fclose(FILE* stream) {
  static auto* real = next<int(FILE*)>("fclose");
  check(stream, "fclose");
  if (stream == stdout) {
    closed_stdout = stream;
    say("stdout_guard: standard output closed\n");
  }
  return real(stream);
}

// Each call below checks its stream, then passes on to the C library's own.
#define GUARDED(RESULT, NAME, PARAMS, ARGS, STREAM) \
  RESULT NAME PARAMS {                              \
    static auto* real = next<RESULT PARAMS>(#NAME); \
    check(STREAM, #NAME);                           \
    return real ARGS;                               \
  }

GUARDED(int, fflush, (FILE * stream), (stream), stream)
GUARDED(size_t, fwrite,
        (const void* data, size_t size, size_t count, FILE* stream),
        (data, size, count, stream), stream)
GUARDED(int, fputc, (int c, FILE* stream), (c, stream), stream)
GUARDED(int, putc, (int c, FILE* stream), (c, stream), stream)
GUARDED(int, fputs, (const char* text, FILE* stream), (text, stream), stream)
GUARDED(wint_t, fputwc, (wchar_t c, FILE* stream), (c, stream), stream)
GUARDED(wint_t, putwc, (wchar_t c, FILE* stream), (c, stream), stream)
GUARDED(int, fputws, (const wchar_t* text, FILE* stream), (text, stream),
        stream)

}  // extern "C"
