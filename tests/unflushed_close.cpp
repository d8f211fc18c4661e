// Writes BYTES bytes to a fully buffered standard output and closes it with
// fclose, with no flush of its own, so that they are still unwritten at the
// close: the stdout guard must end the run for even one, and let a close
// with none pass. A program the guard's own test runs, beside range_report.
//   unflushed_close BYTES

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: unflushed_close BYTES\n", stderr);
    return 2;
  }
  static char buffer[4096];
  if (std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer) != 0) return 1;
  for (long i = std::atol(argv[1]); i > 0; --i) std::fputc('x', stdout);
  // Ended at once, so that nothing at exit, such as a C++ library's
  // flush of its streams, uses the stream after its close.
  _exit(std::fclose(stdout) == 0 ? 0 : 1);
}
