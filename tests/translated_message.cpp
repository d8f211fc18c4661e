// Prints the C library's message for ENOSPC in the locale that the
// environment names, as a translated program would: the test of the
// untranslated message runs it beside range_report, in the same
// environment, to show that a program that asks for the locale gets a
// translated message there.

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

int main() {
  if (std::setlocale(LC_ALL, "") == nullptr) {
    std::fprintf(stderr, "translated_message: the locale cannot be set\n");
    return 1;
  }
  std::printf("%s\n", std::strerror(ENOSPC));
  return 0;
}
