#!/usr/bin/env bash
# A packager's plain build, as the README gives it: CMake's default
# generator, no build type, tests off, and CI=true in the environment,
# which must not make warnings errors. Checks that it is optimised, that it
# looks for no test or benchmark library, and that it installs exactly the
# program, whose report is what REFERENCE (an already tested build of it)
# prints, and its man page. A build type that is given (Debian's None) must
# get no optimisation of ours. With --installed it only checks that the
# staged install STAGE holds exactly the program and its man page, as it
# checks its own.
#   bash .ci/build_checks/plain_build.sh REFERENCE | --installed STAGE
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/plain_build.sh REFERENCE | --installed STAGE" \
  --installed -- "$@"
fail() {
  echo "plain build: $*" >&2
  exit 1
}
# installed STAGE: fails unless STAGE holds the program and its man page,
# neither empty, and nothing else.
installed() {
  local found expected
  found=$(cd "$1" && find . ! -type d | sort)
  expected=$(printf '%s\n' ./usr/bin/range_report \
    ./usr/share/man/man1/range_report.1)
  [ "$found" = "$expected" ] ||
    fail "installed, instead of the program and its man page:" $found
  test -s "$1/usr/share/man/man1/range_report.1" || fail "the man page is empty"
  test -s "$1/usr/bin/range_report" || fail "the program is empty"
}
if [ "${1-}" = --installed ]; then
  [ $# -eq 2 ] || usage_error
  installed "$2"
  echo "plain build: $2 holds the program and its man page, and nothing else"
  exit 0
fi
[ $# -eq 1 ] || usage_error
reference=$(realpath "$1")
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The flags are the project's own, not the environment's.
unset CXXFLAGS CPPFLAGS LDFLAGS CMAKE_BUILD_TYPE

export CI=true
cmake -S . -B "$work/build" -DBUILD_TESTING=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build "$work/build" --parallel
DESTDIR="$work/root" cmake --install "$work/build" --prefix /usr

bash .ci/build_checks/optimisation.sh "$work/build" optimised
# The build asks for no -Werror. Whether CI=true or the project itself
# brings it in, a packager's build must not get it.
bash .ci/build_checks/flags.sh --absent -Werror "$work/build" ||
  fail "a build with RANGE_REPORT_WERROR unset, and CI=true in the" \
    "environment, makes warnings errors"
if grep -Eq '^(GTest_DIR|GTEST_[A-Z_]*|benchmark_DIR):' \
  "$work/build/CMakeCache.txt"; then
  fail "with tests off it looked for a test or benchmark library"
fi

installed "$work/root"
"$work/root/usr/bin/range_report" >"$work/report.txt"
"$reference" >"$work/reference.txt"
cmp "$work/reference.txt" "$work/report.txt" ||
  fail "the installed program's report differs from $reference's"

cmake -S . -B "$work/none" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
bash .ci/build_checks/optimisation.sh "$work/none" unoptimised
echo "plain build: optimised, without -Werror;" \
  "installs only the program, whose report is as tested, and its man page;" \
  "build type None stays unoptimised"
