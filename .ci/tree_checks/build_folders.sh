#!/usr/bin/env bash
# Checks that the checkout ROOT holds COUNT build folders (a folder with a
# CMakeCache.txt), none of them inside another, as after the README's
# first command and a configure of each preset. Fails naming the folders
# found, or the one that lies inside another.
#   bash .ci/tree_checks/build_folders.sh ROOT COUNT
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/tree_checks/build_folders.sh ROOT COUNT" -- "$@"
[ $# -eq 2 ] || usage_error
fail() {
  echo "build folders: $*" >&2
  exit 1
}
mapfile -t trees < <(cd "$1" &&
  find . -name .git -prune -o -name CMakeCache.txt -printf '%h\n' | sort)
[ ${#trees[@]} -eq "$2" ] ||
  fail "expected $2 build folders, found ${#trees[@]}: ${trees[*]}"
for outer in "${trees[@]}"; do
  for inner in "${trees[@]}"; do
    [[ $inner != "$outer"/* ]] ||
      fail "the build folder $inner lies inside the build folder $outer"
  done
done
echo "build folders: ${trees[*]}, none inside another"
