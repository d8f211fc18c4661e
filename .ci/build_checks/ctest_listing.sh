#!/usr/bin/env bash
# Prints, one a line, what ctest in BUILD lists with the given ctest
# arguments, read from its JSON listing: the tests' names (names), the
# names of those it disables (disabled), or "executable<TAB>filter" for
# each test that runs a GoogleTest executable with a filter (gtest).
#   bash .ci/build_checks/ctest_listing.sh BUILD names|disabled|gtest [CTEST_ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/ctest_listing.sh BUILD names|disabled|gtest
  [CTEST_ARGUMENT...]" -- "$@"
[ $# -ge 2 ] || usage_error
build=$1 what=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ctest --test-dir "$build" --show-only=json-v1 "$@" >"$work/listing.json"
cmake -DLISTING="$work/listing.json" -DOUT="$work/lines" -DWHAT="$what" \
  -P "$(dirname "$0")/ctest_listing.cmake"
cat "$work/lines"
