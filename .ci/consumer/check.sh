#!/usr/bin/env bash
# Builds the consumer project in this folder, which embeds range_report, in
# a scratch folder, and checks that it gets only what it asked for: it
# looks for no test or benchmark library, its default build builds what it
# links and not the program, the libraries define no name outside
# namespace range_report, none of range_report's flags reach its own
# compiles, range_report's targets are all named for it (inspect.cmake),
# its tests are its own two, and its install installs nothing of
# range_report's.
#   bash .ci/consumer/check.sh
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[[ ${BASH_SOURCE[0]} == */* ]] || here=.
source "$here/../lib.sh"
usage_check "bash .ci/consumer/check.sh" -- "$@"
[ $# -eq 0 ] || usage_error
here=$(cd "$here" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  told "consumer: $*"
  exit 1
}
# The consumer compiles with its own flags only, not the environment's.
unset CXXFLAGS CPPFLAGS LDFLAGS CMAKE_BUILD_TYPE

build=$work/build
cmake -S "$here" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_PROJECT_INCLUDE="$here/list_targets.cmake"
if grep -Eq '^(GTest_DIR|GTEST_[A-Z_]*|benchmark_DIR):' \
  "$build/CMakeCache.txt"; then
  fail "it looked for a test or benchmark library"
fi
# Of range_report's options, only those that act when it is embedded reach
# the consumer's cache, beside the consumer's own RANGE_REPORT_SOURCE_DIR.
options=$(sed -n 's/^\(RANGE_REPORT_[A-Z0-9_]*\):.*/\1/p' \
  "$build/CMakeCache.txt" | sort | paste -sd' ' -)
[ "$options" = "RANGE_REPORT_INSTALL RANGE_REPORT_SOURCE_DIR RANGE_REPORT_WERROR" ] ||
  fail "the consumer's cache holds range_report's options $options, not" \
    "RANGE_REPORT_INSTALL and RANGE_REPORT_WERROR alone"
cmake --build "$build" --parallel
cmake -DBUILD="$build" -DCONSUMER="$here" -P "$here/inspect.cmake"

embedded=$build/range_report
[ -f "$embedded/librange_report_digit_sum_step.a" ] ||
  fail "the rule was not built"
[ ! -e "$embedded/range_report" ] || fail "the default build built range_report"

# Every name the libraries define for the linker, and every one the public
# headers declare or define, is in namespace range_report.
bash "$here/names.sh" "$embedded"/librange_report_*.a -- \
  "$here"/../../src/range_report/*.h
# Read whole before it is searched: a search that stopped at the first
# match would end nm early, by SIGPIPE.
symbols=$(nm -C --defined-only --extern-only "$embedded"/librange_report_*.a)
grep -q ' range_report::write_report' <<<"$symbols" ||
  fail "nm found no range_report::write_report"

# ctest keeps the names of the tests that failed in a log of its own.
ctest --test-dir "$build" --no-tests=error --output-on-failure ||
  fail "its tests failed: $(cut -d: -f2- \
    "$build/Testing/Temporary/LastTestsFailed.log" | paste -sd' ' -)"
tests=$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 2 ] || fail "ctest lists $tests tests, not the consumer's 2"

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr
installed=
[ ! -e "$work/stage" ] || installed=$(find "$work/stage" -type f)
[ -z "$installed" ] || fail "its install installed: $installed"
echo "consumer: links range_report's libraries, as C++17, beside its own" \
  "report.h and functions named as range_report's"
