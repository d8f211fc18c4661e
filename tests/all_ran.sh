#!/usr/bin/env bash
# Checks that every test that should run did, after a ctest run in BUILD
# whose GoogleTest tests wrote their JSON reports to RESULTS (with
# GTEST_OUTPUT=json:RESULTS/): fails, naming them, when ctest there
# registers a test as disabled, or when a report shows a test that did not
# complete, as when it skipped; fails too when the reports hold no test.
#   bash tests/all_ran.sh BUILD RESULTS
set -euo pipefail
[ $# -eq 2 ] || {
  echo "usage: bash tests/all_ran.sh BUILD RESULTS" >&2
  exit 2
}
here=$(dirname "$0")
disabled=$(bash "$here/ctest_listing.sh" "$1" disabled | paste -sd';' -)
cmake -DDISABLED="$disabled" -DRESULTS="$2" -P "$here/all_ran.cmake"
