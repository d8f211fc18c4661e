#!/usr/bin/env bash
# Checks that every test of a build ran, after a ctest run in BUILD whose
# GoogleTest tests wrote their JSON reports to RESULTS (with
# GTEST_OUTPUT=json:RESULTS/), from one reading of ctest's listing:
#  - every test that each GoogleTest executable in BUILD defines is
#    registered with ctest, so that no suite is built and then never run;
#  - ctest disables none of them (a GoogleTest DISABLED_ test);
#  - the reports show every test they hold run to completion, none
#    skipped (all_ran.cmake).
# Fails naming what did not run, and fails if the folder holds no
# GoogleTest executable, ctest registers none of their tests, or the
# reports hold none, since then nothing was checked.
#   bash .ci/build_checks/all_tests_ran.sh BUILD RESULTS
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/all_tests_ran.sh BUILD RESULTS" -- "$@"
[ $# -eq 2 ] || usage_error
fail() {
  echo "all tests ran: $*" >&2
  exit 1
}
here=$(dirname "$0")
build=$1 results=$2
[ -d "$build" ] || fail "$build is not a build folder"
build=$(realpath "$build")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ctest --test-dir "$build" --show-only=json-v1 >"$work/listing.json"
for what in gtest disabled; do
  cmake -DLISTING="$work/listing.json" -DOUT="$work/$what" -DWHAT="$what" \
    -P "$here/ctest_listing.cmake"
done

# "executable<TAB>test" for each test that ctest runs through a
# GoogleTest filter, with the executable's path resolved, so that a path
# through a symbolic link matches the one found below.
registered=""
while IFS=$'\t' read -r executable filter; do
  registered+="$(realpath "$executable")"$'\t'"$filter"$'\n'
done <"$work/gtest"
[ -n "$registered" ] || fail "ctest in $build registers no GoogleTest test"

# The executables that GoogleTest is linked into, statically (its flags'
# names) or as a shared library (its name).
executables=()
while IFS= read -r -d '' file; do
  if grep -qa -e gtest_list_tests -e libgtest "$file"; then
    executables+=("$(realpath "$file")")
  fi
done < <(find "$build" -type f -perm -u+x ! -path '*/CMakeFiles/*' -print0)
[ ${#executables[@]} -gt 0 ] || fail "found no GoogleTest executable in $build"

unregistered=()
for executable in "${executables[@]}"; do
  # --gtest_list_tests prints each suite as "Suite." and its tests below
  # it, indented, either of them perhaps followed by a "# ..." comment.
  defined=$("$executable" --gtest_list_tests) ||
    fail "$executable --gtest_list_tests failed"
  suite=""
  while IFS= read -r line; do
    name=${line%%#*}
    name=${name//[[:space:]]/}
    [ -n "$name" ] || continue
    if [[ $line != " "* ]]; then
      suite=$name
    elif ! grep -qxF "$executable"$'\t'"$suite$name" <<<"$registered"; then
      unregistered+=("suite ${suite%.} of ${executable#"$build"/}")
    fi
  done <<<"$defined"
done
if [ ${#unregistered[@]} -gt 0 ]; then
  fail "tests that ctest in $build does not run:" \
    "$(printf '%s\n' "${unregistered[@]}" | sort -u | paste -sd, -)"
fi

disabled=$(paste -sd';' "$work/disabled")
cmake -DDISABLED="$disabled" -DRESULTS="$results" -P "$here/all_ran.cmake"
echo "all tests ran: every test of the ${#executables[@]} GoogleTest" \
  "executables in $build is registered with ctest, and ran"
