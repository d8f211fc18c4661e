#!/usr/bin/env bash
# Checks that a build folder holds no test program (a file named *_test),
# as after the README's first command, which builds the program alone.
# Fails naming those it finds, and when BUILD is not a build folder.
#   bash .ci/build_checks/no_tests_built.sh BUILD
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/no_tests_built.sh BUILD" -- "$@"
[ $# -eq 1 ] || usage_error
fail() {
  echo "no tests built: $*" >&2
  exit 1
}
[ -f "$1/CMakeCache.txt" ] || fail "$1 is not a build folder"
built=$(find "$1" -name '*_test' -type f)
[ -z "$built" ] || fail "test programs built: $(paste -sd' ' <<<"$built")"
echo "no tests built: $1 holds no test program"
