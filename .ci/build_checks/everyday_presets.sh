#!/usr/bin/env bash
# Checks, in the checkout ROOT, that each everyday test PRESET, once its
# workflow has built it in build-PRESET, leaves the check of every 32-bit
# integer (verify_rule) out even where RANGE_REPORT_EXHAUSTIVE=ON
# registers it for every configuration: with the option on, plain ctest in
# the build folder lists it, so that the check cannot pass for want of it,
# and ctest --preset PRESET does not, while still listing tests. The
# option is set back to OFF afterwards. Reads ctest's listings as JSON.
#   bash .ci/build_checks/everyday_presets.sh ROOT PRESET...
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/everyday_presets.sh ROOT PRESET..." -- "$@"
[ $# -ge 2 ] || usage_error
here=$(cd "$(dirname "$0")" && pwd)
cd "$1"
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "everyday presets: $*" >&2
  exit 1
}
# names LISTING: the names of the tests in a ctest JSON listing.
names() {
  cmake -DLISTING="$1" -DOUT="$work/names" -DWHAT=names \
    -P "$here/ctest_listing.cmake"
  cat "$work/names"
}
for preset in "$@"; do
  build=build-$preset
  [ -f "$build/CMakeCache.txt" ] || fail "$build is not a build folder"
  cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=ON >/dev/null
  ctest --test-dir "$build" --show-only=json-v1 >"$work/plain.json"
  ctest --preset "$preset" --show-only=json-v1 >"$work/preset.json"
  cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=OFF >/dev/null
  plain=$(names "$work/plain.json")
  grep -qx verify_rule <<<"$plain" ||
    fail "with RANGE_REPORT_EXHAUSTIVE=ON, plain ctest in $build does not" \
      "list verify_rule, so nothing here shows the preset leaving it out"
  listed=$(names "$work/preset.json")
  [ -n "$listed" ] || fail "ctest --preset $preset lists no test"
  ! grep -qx verify_rule <<<"$listed" ||
    fail "ctest --preset $preset lists verify_rule, the check of every" \
      "32-bit integer, where RANGE_REPORT_EXHAUSTIVE=ON registers it"
  echo "everyday presets: ctest --preset $preset lists" \
    "$(grep -c . <<<"$listed") tests, not verify_rule"
done
