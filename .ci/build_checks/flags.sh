#!/usr/bin/env bash
# Checks that every compile of the project's own sources (src/, tests/ and
# bench/) in a build folder carries each FLAG, from the compile commands it
# exported, but for the sources named after --except (paths from the
# project's top). Fails, naming the first compile and the flag it lacks, or
# when it finds no compile of the project's sources.
#   bash .ci/build_checks/flags.sh [--except SOURCE]... BUILD FLAG...
set -euo pipefail
fail() {
  echo "flags: $*" >&2
  exit 1
}
except=()
while [ "${1-}" = --except ]; do
  [ $# -ge 2 ] || fail "--except needs a source"
  except+=("$2")
  shift 2
done
[ $# -ge 2 ] ||
  fail "usage: bash .ci/build_checks/flags.sh [--except SOURCE]... BUILD FLAG..."
build=$1
shift
commands=$build/compile_commands.json
[ -f "$commands" ] || fail "$commands is missing; configure with" \
  "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
here=$(dirname "$0")
flags=$(IFS=';' && echo "$*")
excepted=$(IFS=';' && echo "${except[*]}")
cmake -DCOMMANDS="$commands" -DSOURCE="$here/../.." \
  -DFOLDERS="src;tests;bench" -DEXCEPT="$excepted" -DFLAGS="$flags" \
  -P "$here/compiles.cmake"
