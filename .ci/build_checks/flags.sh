#!/usr/bin/env bash
# Checks that every compile of the project's own sources (src/, tests/ and
# bench/) in a build folder carries each FLAG, from the compile commands it
# exported, but for the sources named after --except (paths from the
# project's top), and none of the flags named after --absent. Fails,
# naming the first compile and the flag it lacks or carries, or when it
# finds no compile of the project's sources.
#   bash .ci/build_checks/flags.sh [--except SOURCE]... [--absent FLAG]...
#     BUILD [FLAG...]
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/flags.sh [--except SOURCE]... [--absent FLAG]...
  BUILD [FLAG...]" --except --absent -- "$@"
fail() {
  echo "flags: $*" >&2
  exit 1
}
except=() absent=()
while [[ ${1-} == --except || ${1-} == --absent ]]; do
  [ $# -ge 2 ] || fail "$1 needs an argument"
  if [ "$1" = --except ]; then except+=("$2"); else absent+=("$2"); fi
  shift 2
done
[ $# -ge 2 ] || { [ $# -eq 1 ] && [ ${#absent[@]} -gt 0 ]; } || usage_error
build=$1
shift
[ -d "$build" ] || fail "the build folder $build does not exist"
commands=$build/compile_commands.json
[ -f "$commands" ] || fail "$commands is missing; configure with" \
  "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
here=$(dirname "$0")
flags=$(IFS=';' && echo "$*")
excepted=$(IFS=';' && echo "${except[*]}")
forbidden=$(IFS=';' && echo "${absent[*]}")
cmake -DCOMMANDS="$commands" -DSOURCE="$here/../.." \
  -DFOLDERS="src;tests;bench" -DEXCEPT="$excepted" -DFLAGS="$flags" \
  -DABSENT="$forbidden" -P "$here/compiles.cmake"
