#!/usr/bin/env bash
# Checks how a build folder compiles the program's own sources (src/), from
# the compile commands it exported: "optimised" requires that the last -O
# flag of every such compile optimises (-O2, -O3, -Os or -Ofast);
# "unoptimised" requires that none does. Fails, quoting the first compile
# that does not fit, or when it finds no compile of the program's sources.
#   bash tests/packaging/optimisation.sh BUILD optimised|unoptimised
set -euo pipefail
fail() {
  echo "optimisation: $*" >&2
  exit 1
}
build=$1 expected=$2
[[ $expected == optimised || $expected == unoptimised ]] ||
  fail "expected 'optimised' or 'unoptimised', not '$expected'"

commands=$build/compile_commands.json
[ -f "$commands" ] || fail "$commands is missing; configure with" \
  "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
# Each compile of src/, as its command alone.
compiles=$(sed -n 's/^ *"command": "\(.* -c [^ ]*\/src\/[^ /]*\.cpp\)",\{0,1\}$/\1/p' \
  "$commands")
[ -n "$compiles" ] || fail "found no compile of src/ in $commands"

count=0
while IFS= read -r compile; do
  count=$((count + 1))
  level=$(grep -oE -e '(^| )-O[^ ]*' <<<"$compile" | tail -n 1 || true)
  if [[ $level =~ ^\ ?-O(2|3|s|fast)$ ]]; then
    [ "$expected" = optimised ] ||
      fail "$build got an optimisation flag: $compile"
  else
    [ "$expected" = unoptimised ] ||
      fail "$build compiled without optimisation: $compile"
  fi
done <<<"$compiles"
echo "optimisation: $build: all $count compiles of src/ $expected"
