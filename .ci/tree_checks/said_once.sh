#!/usr/bin/env bash
# Checks that two facts of the build in the checkout ROOT are each said in
# one place: the language standard of the project's own targets, in one
# CMake file, once; and the program's sources (src/*.cpp), listed only in
# the top CMakeLists.txt, where their targets are defined. The consumer in
# .ci/build_checks/consumer, a project of its own, keeps its own standard.
# Fails quoting each line that says one again.
#   bash .ci/tree_checks/said_once.sh ROOT
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/tree_checks/said_once.sh ROOT" -- "$@"
[ $# -eq 1 ] || usage_error
fail() {
  echo "said once: $*" >&2
  exit 1
}
cd "$1"
mapfile -t cmake_files < <(git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' \
  '*.cmake' ':!:.ci/build_checks/consumer/*')
[ ${#cmake_files[@]} -gt 1 ] || fail "found no CMake files to check in $1"
standard=$(grep -Hn 'cxx_std_2[0-9]\|CMAKE_CXX_STANDARD' "${cmake_files[@]}" ||
  [ $? -eq 1 ])
[ "$(grep -c . <<<"$standard" || [ $? -eq 1 ])" -eq 1 ] ||
  fail "the language standard is not set in exactly one place: ${standard:-none}"
sources=$(grep -Hn 'src/[a-z_]*\.cpp' "${cmake_files[@]}" |
  grep -v '^CMakeLists.txt:' || [ $? -eq 1 ])
[ -z "$sources" ] || fail "the program's sources are listed again: $sources"
grep -q 'src/[a-z_]*\.cpp' CMakeLists.txt ||
  fail "the top CMakeLists.txt lists none of the program's sources"
echo "said once: the language standard in ${standard%%:*}, the program's" \
  "sources in CMakeLists.txt alone, among ${#cmake_files[@]} CMake files"
