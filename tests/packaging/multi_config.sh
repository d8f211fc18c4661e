#!/usr/bin/env bash
# Configures with a multi-config generator (Ninja Multi-Config) and checks
# what the README says of it: plain ctest -C Release keeps to the everyday
# tests, and with -DRANGE_REPORT_EXHAUSTIVE=ON, ctest -C Release
# -L exhaustive runs the check of every 32-bit integer. Only the listings
# are read, so nothing is built.
#   bash tests/packaging/multi_config.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "multi-config: $*" >&2
  exit 1
}

# listed ARGUMENT...: the names of the tests that ctest in the build lists
# with the given arguments, one a line.
listed() { bash tests/ctest_listing.sh "$work/build" names "$@"; }
cmake -S . -B "$work/build" -G "Ninja Multi-Config" -DBUILD_TESTING=ON \
  >/dev/null
[ -z "$(listed -C Release -L exhaustive)" ] ||
  fail "plain ctest -C Release includes the exhaustive check"
cmake "$work/build" -DRANGE_REPORT_EXHAUSTIVE=ON >/dev/null
[ "$(listed -C Release -L exhaustive)" = verify_rule ] ||
  fail "with RANGE_REPORT_EXHAUSTIVE=ON, ctest -C Release -L exhaustive" \
    "does not list the exhaustive check"
echo "multi-config: ctest -C Release keeps to the everyday tests; with" \
  "RANGE_REPORT_EXHAUSTIVE=ON, ctest -C Release -L exhaustive lists the" \
  "exhaustive check"
