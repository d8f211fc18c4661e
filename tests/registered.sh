#!/usr/bin/env bash
# Checks that every test that each GoogleTest executable in a build folder
# defines is registered with that folder's ctest, so that no suite is built
# and then never run. Fails naming each suite with a test that ctest does
# not run, and fails if the folder holds no GoogleTest executable or ctest
# registers none of their tests, since then nothing was checked.
#   bash tests/registered.sh BUILD...
set -euo pipefail
fail() {
  echo "registered: $*" >&2
  exit 1
}
[ $# -gt 0 ] || fail "usage: bash tests/registered.sh BUILD..."

here=$(dirname "$0")

for build in "$@"; do
  [ -d "$build" ] || fail "$build is not a build folder"
  build=$(realpath "$build")
  # "executable<TAB>test" for each test that ctest runs through a
  # GoogleTest filter, with the executable's path resolved, so that a path
  # through a symbolic link matches the one found below.
  registered=""
  while IFS=$'\t' read -r executable filter; do
    registered+="$(realpath "$executable")"$'\t'"$filter"$'\n'
  done < <(bash "$here/ctest_listing.sh" "$build" gtest)
  [ -n "$registered" ] || fail "ctest in $build registers no GoogleTest test"

  # The executables that GoogleTest is linked into, statically (its flags'
  # names) or as a shared library (its name).
  executables=()
  while IFS= read -r -d '' file; do
    if grep -qa -e gtest_list_tests -e libgtest "$file"; then
      executables+=("$(realpath "$file")")
    fi
  done < <(find "$build" -type f -perm -u+x ! -path '*/CMakeFiles/*' -print0)
  [ ${#executables[@]} -gt 0 ] ||
    fail "found no GoogleTest executable in $build"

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
  echo "registered: every test of the ${#executables[@]} GoogleTest" \
    "executables in $build is registered with ctest"
done
