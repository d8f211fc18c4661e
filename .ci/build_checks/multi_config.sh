#!/usr/bin/env bash
# Configures and builds with a multi-config generator (Ninja Multi-Config)
# and checks what the README says of it:
#  - ctest -C CONFIG runs CONFIG's own programs and no other's: with only
#    Debug built, ctest -C Release fails, its tests not built, and once
#    both are built, each lists only the programs of its own folder and
#    passes;
#  - ctest -C Release keeps to the everyday tests, and ctest -C Exhaustive
#    is an error that runs nothing, Exhaustive being none of the
#    generator's configurations;
#  - with -DRANGE_REPORT_EXHAUSTIVE=ON, ctest -C Release -L exhaustive
#    lists the check of every 32-bit integer.
#   bash .ci/build_checks/multi_config.sh
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/multi_config.sh" -- "$@"
[ $# -eq 0 ] || usage_error
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "multi-config: $*" >&2
  exit 1
}
build=$work/build

quietly() { bash .ci/quietly "$@"; }
# listed ARGUMENT...: the names of the tests that ctest in the build lists
# with the given arguments, one a line.
listed() { bash .ci/build_checks/ctest_listing.sh "$build" names "$@"; }
# programs CONFIG: the GoogleTest programs that ctest -C CONFIG runs.
programs() {
  bash .ci/build_checks/ctest_listing.sh "$build" gtest -C "$1" | cut -f1 | sort -u
}

quietly cmake -S . -B "$build" -G "Ninja Multi-Config" -DBUILD_TESTING=ON
quietly cmake --build "$build" --config Debug
if ctest --test-dir "$build" -C Release >"$work/release.txt" 2>&1; then
  fail "with only Debug built, ctest -C Release passed:" \
    "$(grep -m3 'tests passed' "$work/release.txt")"
fi
grep -q '_NOT_BUILT' "$work/release.txt" ||
  fail "with only Debug built, ctest -C Release failed without saying" \
    "that its tests are not built: $(tail -n 5 "$work/release.txt")"
quietly cmake --build "$build" --config Release
for config in Debug Release; do
  found=$(programs "$config")
  [ -n "$found" ] || fail "ctest -C $config lists no GoogleTest program"
  others=$(grep -vF "$build/tests/$config/" <<<"$found" || [ $? -eq 1 ])
  [ -z "$others" ] ||
    fail "ctest -C $config runs programs of another configuration: $others"
  quietly ctest --test-dir "$build" -C "$config" ||
    fail "ctest -C $config failed"
done
# The whole listing is read, not a label's, so that no label of the
# wrong name can make it pass.
release_tests=$(listed -C Release)
[ -n "$release_tests" ] || fail "ctest -C Release lists no test"
! grep -qx verify_rule <<<"$release_tests" ||
  fail "plain ctest -C Release includes the exhaustive check"
if ctest --test-dir "$build" -C Exhaustive >"$work/exhaustive.txt" 2>&1; then
  fail "ctest -C Exhaustive passed under a multi-config generator"
fi
if grep -q 'Test #' "$work/exhaustive.txt"; then
  fail "ctest -C Exhaustive ran tests under a multi-config generator:" \
    "$(grep -m3 'Test #' "$work/exhaustive.txt")"
fi

quietly cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=ON
[ "$(listed -C Release -L exhaustive)" = verify_rule ] ||
  fail "with RANGE_REPORT_EXHAUSTIVE=ON, ctest -C Release -L exhaustive" \
    "does not list the exhaustive check"
echo "multi-config: ctest -C Debug and -C Release each run their own" \
  "programs, and -C Release fails while only Debug is built; ctest -C" \
  "Exhaustive is an error; with RANGE_REPORT_EXHAUSTIVE=ON, ctest -C" \
  "Release -L exhaustive lists the exhaustive check"
