#!/usr/bin/env bash
# Checks how a build folder compiles the program's own sources (src/), from
# the compile commands it exported: "optimised" requires that the last -O
# flag of every such compile optimises (-O2, -O3, -Os or -Ofast);
# "unoptimised" requires that none does. Fails, quoting the first compile
# that does not fit, or when it finds no compile of the program's sources.
#   bash .ci/build_checks/optimisation.sh BUILD optimised|unoptimised
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/optimisation.sh BUILD optimised|unoptimised" \
  -- "$@"
[ $# -eq 2 ] || usage_error
fail() {
  echo "optimisation: $*" >&2
  exit 1
}
build=$1 expected=$2
[[ $expected == optimised || $expected == unoptimised ]] ||
  usage_error "expected 'optimised' or 'unoptimised', not '$expected'"
[ -d "$build" ] || fail "the build folder $build does not exist"

commands=$build/compile_commands.json
[ -f "$commands" ] || fail "$commands is missing; configure with" \
  "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
here=$(dirname "$0")
cmake -DCOMMANDS="$commands" -DSOURCE="$here/../.." -DFOLDERS=src \
  -DOPTIMISATION="$expected" -P "$here/compiles.cmake"
