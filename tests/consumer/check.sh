#!/usr/bin/env bash
# Builds the consumer project in this folder, which embeds range_report, in
# a scratch folder with the test libraries out of reach, and checks that it
# gets only what it asked for: its default build builds the rule and none
# of range_report's other targets, its tests are its own one test, and its
# install installs nothing of range_report's.
#   bash tests/consumer/check.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "consumer: $*" >&2
  exit 1
}

build=$work/build
cmake -S "$here" -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
cmake --build "$build" --parallel

embedded=$build/range_report
[ -f "$embedded/librange_report_digit_sum_step.a" ] ||
  fail "the rule was not built"
for unasked in range_report librange_report_report.a; do
  [ ! -e "$embedded/$unasked" ] || fail "the default build built $unasked"
done

ctest --test-dir "$build" --no-tests=error --output-on-failure
tests=$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 1 ] || fail "ctest lists $tests tests, not the consumer's 1"

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr
installed=$(find "$work/stage" -type f 2>/dev/null || true)
[ -z "$installed" ] || fail "its install installed: $installed"
echo "consumer: links only the rule, as C++17, beside its own report.h"
