#!/usr/bin/env bash
# Counts instructions with callgrind and sets them against the budgets:
#   1. the whole range_report process, against a program that writes the
#      same fixed text through std::cout with the same per-line flush;
#   2. digit_sum_step per call, averaged over the report's 241 texts;
#   3. growth from 10^5 to 10^6 digits, for each shape of long text;
#   4. heap use, against the fixed-text program.
# Instruction counts are deterministic for a given binary, unlike times on a
# shared machine. Prints each figure beside its budget; exits 1 if one is
# missed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/cost
cxx=${CXX:-g++}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target range_report rule_cost >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The floor: the report's own bytes as fixed lines, built with the same
# compiler and optimisation as the Release build.
"$build/range_report" >"$work/report.txt"
{
  echo '#include <iostream>'
  echo '#include <string_view>'
  echo 'static constexpr std::string_view kLines[] = {'
  sed 's/.*/  "&\\n",/' "$work/report.txt"
  echo '};'
  echo 'int main() {'
  echo '  for (std::string_view line : kLines) {'
  echo '    std::cout << line;'
  echo '    std::cout.flush();'
  echo '  }'
  echo '}'
} >"$work/fixed_report.cpp"
"$cxx" -std=c++20 -O3 -DNDEBUG -o "$work/fixed_report" "$work/fixed_report.cpp"

# Instructions that callgrind collected running "$@" (stdout discarded).
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'
}

missed=0
# row FIGURE VALUE [BUDGET OK]: a measured figure, and its verdict if it has
# a budget.
row() {
  if [ $# -eq 2 ]; then
    printf '%-42s %s\n' "$1" "$2"
    return
  fi
  local verdict=within
  if [ "$4" != 1 ]; then verdict=MISSED; missed=1; fi
  printf '%-42s %-12s budget %-9s %s\n' "$1" "$2" "$3" "$verdict"
}
# holds EXPRESSION: 1 when the awk expression is true.
holds() { awk "BEGIN { print ($1) ? 1 : 0 }"; }

process=$(instructions "$build/range_report")
floor=$(instructions "$work/fixed_report")
ratio=$(awk "BEGIN { printf \"%.4f\", $process / $floor }")
row "process instructions: range_report" "$process"
row "process instructions: fixed text" "$floor"
row "process ratio" "${ratio}x" "<= 1.04x" "$(holds "$ratio <= 1.04")"

# The dynamic linker binds memcpy and memmove on their first call, wherever
# it falls; binding everything at start-up keeps that one-time cost out of
# the per-call figure.
rule=$(LD_BIND_NOW=1 instructions --toggle-collect='digit_sum_step*' \
  "$build/range_report")
per_call=$(awk "BEGIN { printf \"%.1f\", $rule / 241 }")
row "digit_sum_step instructions per call" "$per_call" "<= 120" \
  "$(holds "$per_call <= 120")"

for shape in nines one-zeros negative-nines one-eights; do
  small=$(instructions --toggle-collect='digit_sum_step*' \
    "$build/bench/rule_cost" "$shape" 100000)
  large=$(instructions --toggle-collect='digit_sum_step*' \
    "$build/bench/rule_cost" "$shape" 1000000)
  growth=$(awk "BEGIN { printf \"%.2f\", $large / $small }")
  row "growth 10^5 -> 10^6 digits: $shape" "${growth}x" "<= 12x" \
    "$(holds "$growth <= 12")"
done

heap() {
  valgrind "$@" 2>&1 >/dev/null | sed -n 's/.*total heap usage: //p'
}
heap_report=$(heap "$build/range_report")
heap_floor=$(heap "$work/fixed_report")
row "heap: range_report" "$heap_report"
row "heap: fixed text" "$heap_floor"
row "heap: the same" "$([ "$heap_report" = "$heap_floor" ] && echo yes || echo no)" \
  "equal" "$([ "$heap_report" = "$heap_floor" ] && echo 1 || echo 0)"

exit "$missed"
