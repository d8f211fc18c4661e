#!/usr/bin/env bash
# Counts instructions with callgrind and sets them against the budgets:
#   1. the whole range_report process, against a program that writes the
#      same fixed text through std::cout with the same per-line flush;
#   2. digit_sum_step per call, averaged over the report's texts, one a
#      line of the report measured;
#   3. growth from 10^5 to 10^6 digits, for each shape of long text, and
#      the instructions each added digit costs beside a reference shape,
#      which show that each shape's walk spans the text;
#   4. heap use, against the fixed-text program.
# Instruction counts are deterministic for a given binary, unlike times on a
# shared machine. The budgets are for the system's g++: the compiler is
# RANGE_REPORT_COST_CXX (default g++), never CXX; CXXFLAGS, if set, applies
# to both programs. Prints each figure beside its budget; exits 1 if one is
# missed or cannot be measured, or if a program measured does not exit 0.
# Needs valgrind and what the plain build needs (a compiler, cmake, make);
# not Google Benchmark. --per-call-budget sets the rule's budget a call
# (default 120), as CI's control of the verdict does with one that cannot
# hold; --report-only leaves out the long texts (3), which take most of
# its time.
#   bash bench/cost.sh [--per-call-budget INSTRUCTIONS] [--report-only]
set -euo pipefail
shopt -s inherit_errexit
source "$(dirname "$0")/../.ci/lib/usage.sh"
usage_check "bash bench/cost.sh [--per-call-budget INSTRUCTIONS] [--report-only]" \
  --per-call-budget --report-only -- "$@"
per_call_budget=120 report_only=false
while [ $# -gt 0 ]; do
  case "$1" in
    --per-call-budget)
      [[ ${2-} =~ ^[0-9]+$ ]] || usage_error "--per-call-budget takes a number"
      per_call_budget=$2
      shift 2
      ;;
    --report-only)
      report_only=true
      shift
      ;;
    *) usage_error ;;
  esac
done
# callgrind's counts are read, and the figures printed, with a decimal
# point whatever the caller's locale.
export LC_ALL=C
cd "$(dirname "$0")/.."

cxx=${RANGE_REPORT_COST_CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

die() {
  echo "cost: $*" >&2
  exit 1
}

# A build of its own each time, so that the compiler and flags measured are
# the ones of this run, not those cached by an earlier one.
build=$work/build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF -DRANGE_REPORT_BENCH=OFF \
  >/dev/null
bash .ci/quietly cmake --build "$build" --parallel --target range_report \
  rule_cost

# The floor: the report's own bytes as fixed lines, built with the same
# compiler and optimisation as the Release build.
"$build/range_report" >"$work/report.txt" ||
  die "range_report failed (status $?); there is no report to copy"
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
# shellcheck disable=SC2086 # CXXFLAGS is a list of flags
"$cxx" ${CXXFLAGS:-} -std=c++20 -O3 -DNDEBUG -o "$work/fixed_report" \
  "$work/fixed_report.cpp"

# under_valgrind WHAT VALGRIND_COMMAND...: runs VALGRIND_COMMAND, the
# measured program's output discarded, and prints valgrind's report; fails,
# naming WHAT, unless the program exits with status 0, since a figure from
# a run that failed measures nothing.
under_valgrind() {
  local what=$1 status=0
  shift
  "$@" >/dev/null 2>"$work/valgrind.log" || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 20 "$work/valgrind.log" >&2
    die "$what failed under valgrind (status $status); nothing was measured"
  fi
  cat "$work/valgrind.log"
}

# instructions WHAT WHY_ZERO COMMAND...: the instructions callgrind
# collected running COMMAND; fails unless COMMAND succeeds and that is a
# count above zero, giving WHY_ZERO, if any, as a likely cause of a zero.
instructions() {
  local what=$1 why_zero=$2
  shift 2
  local report count
  report=$(under_valgrind "$what" valgrind --tool=callgrind \
    --callgrind-out-file="$work/callgrind.out" "$@")
  count=$(sed -n 's/.*Collected : //p' <<<"$report")
  if ! [[ $count =~ ^[0-9]+$ ]] || [ "$count" -eq 0 ]; then
    die "callgrind counted '${count}' instructions for $what${why_zero:+ ($why_zero)};" \
      "nothing was measured"
  fi
  echo "$count"
}

# rule_instructions WHAT COMMAND...: the instructions spent inside
# digit_sum_step while COMMAND runs, which count nothing when the rule has
# been inlined into its caller.
rule_instructions() {
  local what=$1
  shift
  instructions "$what" "was digit_sum_step inlined away, as with -flto?" \
    --toggle-collect='range_report::digit_sum_step*' "$@"
}

# figure WHAT FORMAT EXPRESSION [NAME=VALUE...]: the awk EXPRESSION over the
# given values, printed with FORMAT; fails unless it is a finite number.
figure() {
  local what=$1 format=$2 expression=$3
  shift 3
  local vars=() value
  for assignment in "$@"; do vars+=(-v "$assignment"); done
  value=$(awk "${vars[@]}" "BEGIN { printf \"$format\", $expression }")
  if ! [[ $value =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
    die "$what came out as '$value', not a finite number of 0 or more"
  fi
  echo "$value"
}

# row FIGURE VALUE [BUDGET HOLDS]: a measured figure, and its verdict if it
# has a budget; HOLDS is 1 when the figure is within it. Each missed
# budget is also written down in a file, so that the exit status counts it
# however the row's output is passed on.
missed_budgets=$work/missed
: >"$missed_budgets"
row() {
  if [ $# -eq 2 ]; then
    printf '%-52s %s\n' "$1" "$2"
    return
  fi
  local verdict=within
  if [ "$4" != 1 ]; then
    verdict=MISSED
    echo "$1" >>"$missed_budgets"
  fi
  printf '%-52s %-12s budget %-9s %s\n' "$1" "$2" "$3" "$verdict"
}
# holds VALUE OPERATOR LIMIT: 1 when VALUE OPERATOR LIMIT is true.
holds() {
  awk -v value="$1" -v limit="$3" "BEGIN { print (value $2 limit) ? 1 : 0 }"
}

process=$(instructions "range_report" "" "$build/range_report")
floor=$(instructions "the fixed-text program" "" "$work/fixed_report")
ratio=$(figure "the process ratio" "%.4f" "process / floor" \
  process="$process" floor="$floor")
row "process instructions: range_report" "$process"
row "process instructions: fixed text" "$floor"
row "process ratio" "${ratio}x" "<= 1.04x" "$(holds "$ratio" "<=" 1.04)"

# The dynamic linker binds memcpy and memmove on their first call, wherever
# it falls; binding everything at start-up keeps that one-time cost out of
# the per-call figure.
rule=$(LD_BIND_NOW=1 rule_instructions "digit_sum_step in range_report" \
  "$build/range_report")
# The rule runs once a line.
calls=$(wc -l <"$work/report.txt")
[ "$calls" -gt 0 ] || die "range_report printed no line; nothing was measured"
per_call=$(figure "the instructions per call" "%.1f" "rule / calls" \
  rule="$rule" calls="$calls")
row "digit_sum_step instructions per call" "$per_call" "<= $per_call_budget" \
  "$(holds "$per_call" "<=" "$per_call_budget")"

# The long texts: how the rule's cost grows with length.
long_texts() {
  local reference shapes shape small large growth walk_floor
  # What each added digit costs. The reference shape only has its text
  # checked and copied; a shape whose walk spans the text costs at least one
  # instruction a digit more than that.
  reference=one-eights
  # Called without arguments, it lists its shapes with its usage, and exits 2.
  shapes=$("$build/bench/rule_cost" 2>&1 | sed -n 's/^shapes: //p') ||
    [ $? -eq 2 ] || die "rule_cost, called without arguments, did not exit 2"
  [[ " $shapes " == *" $reference "* ]] || die "rule_cost has no shape $reference"
  declare -A per_digit
  for shape in $shapes; do
    small=$(rule_instructions "digit_sum_step on 10^5 digits of $shape" \
      "$build/bench/rule_cost" "$shape" 100000)
    large=$(rule_instructions "digit_sum_step on 10^6 digits of $shape" \
      "$build/bench/rule_cost" "$shape" 1000000)
    growth=$(figure "the growth for $shape" "%.2f" "large / small" \
      large="$large" small="$small")
    per_digit[$shape]=$(figure "the cost a digit for $shape" "%.2f" \
      "(large - small) / 900000" large="$large" small="$small")
    row "growth 10^5 -> 10^6 digits: $shape" "${growth}x" "<= 12x" \
      "$(holds "$growth" "<=" 12)"
  done
  walk_floor=$(figure "the walk floor" "%.2f" "r + 1" r="${per_digit[$reference]}")
  row "instructions per added digit: $reference" "${per_digit[$reference]}"
  for shape in $shapes; do
    [ "$shape" != "$reference" ] || continue
    row "instructions per added digit: $shape" "${per_digit[$shape]}" \
      ">= $walk_floor" "$(holds "${per_digit[$shape]}" ">=" "$walk_floor")"
  done
}
if ! $report_only; then
  long_texts
fi

heap() {
  local report usage
  report=$(under_valgrind "$1" valgrind "$@")
  usage=$(sed -n 's/.*total heap usage: //p' <<<"$report")
  [ -n "$usage" ] || die "valgrind reported no heap usage for $*"
  echo "$usage"
}
heap_report=$(heap "$build/range_report")
heap_floor=$(heap "$work/fixed_report")
same=0 same_word=no
if [ "$heap_report" = "$heap_floor" ]; then
  same=1 same_word=yes
fi
row "heap: range_report" "$heap_report"
row "heap: fixed text" "$heap_floor"
row "heap: the same" "$same_word" "equal" "$same"

if [ -s "$missed_budgets" ]; then
  echo "cost: missed: $(paste -sd';' "$missed_budgets")" >&2
  exit 1
fi
