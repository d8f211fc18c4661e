#!/usr/bin/env bash
# A packager's plain build, as the README gives it: CMake's default
# generator, no build type, tests off, and CI=true in the environment,
# which must not make warnings errors. Checks that it is optimised, that it
# looks for no test or benchmark library, and that it installs exactly the
# program, whose report is what REFERENCE (an already tested build of it)
# prints, and its man page. A build type that is given (Debian's None) must
# get no optimisation of ours.
#   bash .ci/build_checks/plain_build.sh REFERENCE
set -euo pipefail
[ $# -eq 1 ] || {
  echo "usage: bash .ci/build_checks/plain_build.sh REFERENCE" >&2
  exit 2
}
reference=$(realpath "$1")
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "plain build: $*" >&2
  exit 1
}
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

installed=$(cd "$work/root" && find . ! -type d | sort)
expected=$(printf '%s\n' ./usr/bin/range_report \
  ./usr/share/man/man1/range_report.1)
[ "$installed" = "$expected" ] ||
  fail "installed, instead of the program and its man page:" $installed
test -s "$work/root/usr/share/man/man1/range_report.1" ||
  fail "the man page is empty"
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
