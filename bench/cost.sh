#!/usr/bin/env bash
# Counts instructions with callgrind and sets them against the budgets:
#   1. the driver per line (write_report, less the rule it calls), against
#      a program that writes the same fixed lines through std::cout with
#      the same per-line flush, per line, so that the report's range moves
#      neither;
#   2. digit_sum_step per call, over a workload of its own (the texts of
#      -999 to 999, whatever range the report covers), against copying
#      each text, the least any rule does, built by the same compiler;
#   3. growth from 10^5 to 10^6 digits, for each shape of long text, and
#      the instructions each added digit costs beside a reference shape,
#      which show that each shape's walk spans the text;
#   4. heap use, its blocks and its bytes, against the fixed-text program;
#   5. the driver per line and the rule per call against their counts in
#      bench/baseline.txt for this compiler, within 2% either way, so that
#      a slip of a few percent shows; a deliberate change records them
#      again, with --record.
# Instruction counts are deterministic for a given binary, unlike times on
# a shared machine, and each budget but the baseline's is a ratio or a
# comparison between two programs of the same compiler, which is
# RANGE_REPORT_COST_CXX (default g++), never CXX; CXXFLAGS, if set, applies
# to both programs. Prints each figure beside its budget; exits 1 if one is
# missed or cannot be measured, if this compiler has no baseline, or if a
# program measured does not exit 0. Needs valgrind and what the plain build
# needs (a compiler, cmake, make); not Google Benchmark. --budgets prints
# each budget, "figure<TAB>budget", and measures nothing.
#   bash bench/cost.sh [--budgets | --record]
set -euo pipefail
shopt -s inherit_errexit
here=${BASH_SOURCE[0]%/*}
[[ ${BASH_SOURCE[0]} == */* ]] || here=.
source "$here/../.ci/lib.sh"
usage_check "bash bench/cost.sh [--budgets | --record]" --budgets --record \
  -- "$@"
[ $# -eq 0 ] || [ "$*" = --budgets ] || [ "$*" = --record ] || usage_error

# The budgets, each said here once: the figure, its test, its limit.
budgets=(
  "driver per line, against the fixed text|<=|1.2|x"
  "digit_sum_step per call, against copying the text|<=|3|x"
  "growth from 10^5 to 10^6 digits|<=|12|x"
  "instructions per added digit, beside one-eights|>=|1| more"
  "heap blocks, against the fixed text|==|the same|"
  "heap bytes, against the fixed text|==|the same|"
  "against its baseline|~|2|%"
)
# budget FIGURE: the test, the limit and the unit of FIGURE's budget.
budget() {
  local row
  for row in "${budgets[@]}"; do
    [ "${row%%|*}" != "$1" ] || {
      IFS='|' read -r _ test limit unit <<<"$row"
      return 0
    }
  done
  echo "cost: no budget for $1" >&2
  exit 1
}
# said TEST LIMIT UNIT: the budget as it is printed, and as the docs give it.
said() {
  case "$1" in
    '<=') echo "at most $2$3" ;;
    '>=') echo "at least $2$3" ;;
    '~') echo "within $2$3 either way" ;;
    *) echo "$2" ;;
  esac
}
if [ "${1-}" = --budgets ]; then
  for row in "${budgets[@]}"; do
    IFS='|' read -r figure test limit unit <<<"$row"
    printf '%s\t%s\n' "$figure" "$(said "$test" "$limit" "$unit")"
  done
  exit 0
fi
# callgrind's counts are read, and the figures printed, with a decimal
# point whatever the caller's locale.
export LC_ALL=C
cd "$here/.."

cxx=${RANGE_REPORT_COST_CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

die() {
  told "cost: $*"
  exit 1
}

# A build of its own each time, so that the compiler and flags measured are
# the ones of this run, not those cached by an earlier one.
build=$work/build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF -DRANGE_REPORT_BENCH=OFF \
  >/dev/null
quietly cmake --build "$build" --parallel --target range_report \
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

# row FIGURE VALUE [BUDGET [OFFSET]]: a measured figure, and with BUDGET
# (a figure of the budgets above) its verdict against that budget, whose
# limit is raised by OFFSET if given. Each missed budget is kept in
# missed, and each budget judged in judged, for finish.
missed=()
declare -A judged=()
row() {
  if [ $# -eq 2 ]; then
    printf '%-56s %s\n' "$1" "$2"
    return
  fi
  local test limit unit holds=0 verdict=within value=${2%x} shown
  budget "$3"
  judged[$3]=1
  shown=$(said "$test" "$limit" "$unit")
  if [ $# -ge 4 ]; then
    limit=$(awk -v a="$limit" -v b="$4" 'BEGIN { print a + b }')
    shown="$shown ($limit)"
  fi
  case "$test" in
    '==') [ "$2" != "$limit" ] || holds=1 ;;
    '~') holds=$(awk -v value="$value" -v limit="$limit" \
      'BEGIN { d = (value - 1) * 100; e = 1e-9; print (d <= limit + e && -d <= limit + e) ? 1 : 0 }') ;;
    *) holds=$(awk -v value="$value" -v limit="$limit" \
      "BEGIN { print (value $test limit) ? 1 : 0 }") ;;
  esac
  if [ "$holds" != 1 ]; then
    verdict=MISSED
    missed+=("$1")
  fi
  printf '%-56s %-12s budget %-14s %s\n' "$1" "$2" "$shown" "$verdict"
}
# finish: fails, naming them, if any budget was missed, or never judged,
# since a budget that no figure was set against holds nothing.
finish() {
  local joined row
  for row in "${budgets[@]}"; do
    [ -n "${judged[${row%%|*}]-}" ] || missed+=("${row%%|*} (no figure measured for it)")
  done
  [ ${#missed[@]} -gt 0 ] || return 0
  joined=$(printf '%s; ' "${missed[@]}")
  die "missed: ${joined%; }"
}
# The verdict, on figures that must miss and hold their budgets, before
# any is measured, and a run with one missed, which must fail.
for planted in "1.21x|driver per line, against the fixed text|MISSED" \
  "1.2x|driver per line, against the fixed text|within" \
  "not the same|heap bytes, against the fixed text|MISSED" \
  "1.021x|against its baseline|MISSED" "0.979x|against its baseline|MISSED" \
  "1.02x|against its baseline|within" "0.98x|against its baseline|within"; do
  IFS='|' read -r value figure verdict <<<"$planted"
  got=$(row planted "$value" "$figure")
  [[ $got == *" $verdict" ]] ||
    die "the verdict of $value against the budget of $figure is not $verdict: $got"
done
# What the planted run tells is no account of a step's.
if (export STEP_ACCOUNT="" && row planted 1.21x \
  "driver per line, against the fixed text" >/dev/null && finish) 2>/dev/null; then
  die "a run that missed a budget did not fail"
fi

# The baseline: counts of this compiler's build, which a change of more
# than 2% either way, up or down, must record again (--record).
baseline_file=bench/baseline.txt
# The compiler by its name and version, which the build of a Debian
# package's later revision keeps.
# clang knows only -dumpversion.
version=$("$cxx" -dumpfullversion 2>/dev/null) || version=$("$cxx" -dumpversion)
compiler="${cxx##*/} $version"
# baseline FIGURE COUNT: the row of COUNT against FIGURE's count in the
# baseline, or with --record, COUNT recorded as it.
recorded=()
baseline() {
  local kept
  if $record; then
    recorded+=("$compiler"$'\t'"$1"$'\t'"$2")
    kept=$2
  else
    kept=$(awk -F'\t' -v compiler="$compiler" -v figure="$1" \
      '$1 == compiler && $2 == figure { print $3 }' "$baseline_file")
    [ -n "$kept" ] || die "$baseline_file has no count of '$1' for $compiler;" \
      "bash bench/cost.sh --record records them"
  fi
  row "$1, against its baseline ($kept)" \
    "$(figure "$1 against its baseline" "%.4f" "count / kept" count="$2" kept="$kept")x" \
    "against its baseline"
}
record=false
[ "${1-}" != --record ] || record=true

# The driver per line: write_report less the rule it calls, against the
# fixed text's main, each over the report's lines. Start-up, the same for
# any range, is in neither.
lines=$(wc -l <"$work/report.txt")
[ "$lines" -gt 0 ] || die "the report has no line"
driver=$(LD_BIND_NOW=1 instructions "write_report in range_report" \
  "was write_report inlined into main?" \
  --toggle-collect='range_report::write_report*' "$build/range_report")
driver_rule=$(LD_BIND_NOW=1 rule_instructions "the rule in range_report" \
  "$build/range_report")
floor=$(LD_BIND_NOW=1 instructions "main of the fixed-text program" "" \
  --toggle-collect=main "$work/fixed_report")
driver_per_line=$(figure "the driver per line" "%.2f" \
  "(driver - rule) / lines" driver="$driver" rule="$driver_rule" lines="$lines")
floor_per_line=$(figure "the fixed text per line" "%.2f" "floor / lines" \
  floor="$floor" lines="$lines")
row "driver instructions per line ($lines lines)" "$driver_per_line"
row "fixed-text instructions per line" "$floor_per_line"
row "driver per line, against the fixed text" \
  "$(figure "the driver against the fixed text" "%.4f" "d / f" \
    d="$driver_per_line" f="$floor_per_line")x" \
  "driver per line, against the fixed text"
baseline "driver per line" "$driver_per_line"

# The rule per call, over a workload of its own, against copying the same
# texts; the workload says how many texts it took. The dynamic linker
# binds memcpy and memmove on their first call, wherever it falls; binding
# everything at start-up keeps that one-time cost out of both figures.
workload=$("$build/bench/rule_cost" workload) ||
  die "rule_cost workload failed (status $?)"
calls=${workload%% calls*}
[[ $calls =~ ^[1-9][0-9]*$ ]] || die "rule_cost workload said '$workload'"
rule=$(LD_BIND_NOW=1 rule_instructions "digit_sum_step on the workload" \
  "$build/bench/rule_cost" workload)
copy=$(LD_BIND_NOW=1 instructions "copy_text on the workload" \
  "was copy_text inlined away?" \
  --toggle-collect='range_report_bench::copy_text*' "$build/bench/rule_cost" \
  workload)
per_call=$(figure "the rule per call" "%.1f" "rule / calls" rule="$rule" \
  calls="$calls")
copy_per_call=$(figure "copying per call" "%.1f" "copy / calls" copy="$copy" \
  calls="$calls")
against_copy=$(figure "the rule against copying" "%.2f" "rule / copy" \
  rule="$rule" copy="$copy")
row "digit_sum_step instructions per call ($calls calls)" "$per_call"
row "copy_text instructions per call" "$copy_per_call"
row "digit_sum_step per call, against copying the text" "${against_copy}x" \
  "digit_sum_step per call, against copying the text"
baseline "digit_sum_step per call" \
  "$(figure "the rule per call" "%.2f" "rule / calls" rule="$rule" calls="$calls")"

# The long texts: how the rule's cost grows with length.
reference=one-eights
# What each added digit costs. The reference shape only has its text
# checked and copied; a shape whose walk spans the text costs at least one
# instruction a digit more than that. Called without arguments, rule_cost
# lists its shapes with its usage, and exits 2.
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
  row "growth 10^5 -> 10^6 digits: $shape" "${growth}x" \
    "growth from 10^5 to 10^6 digits"
done
row "instructions per added digit: $reference" "${per_digit[$reference]}"
for shape in $shapes; do
  [ "$shape" != "$reference" ] || continue
  row "instructions per added digit: $shape" "${per_digit[$shape]}" \
    "instructions per added digit, beside one-eights" "${per_digit[$reference]}"
done

heap() {
  local report usage
  report=$(under_valgrind "$1" valgrind "$@")
  usage=$(sed -n 's/.*total heap usage: //p' <<<"$report")
  [ -n "$usage" ] || die "valgrind reported no heap usage for $*"
  echo "$usage"
}
heap_report=$(heap "$build/range_report")
heap_floor=$(heap "$work/fixed_report")
row "heap: range_report" "$heap_report"
row "heap: fixed text" "$heap_floor"
# "N allocs, N frees, N bytes allocated": the blocks and the bytes.
for part in "blocks|s/^([0-9,]+) allocs.*/\1/p" \
  "bytes|s/.* ([0-9,]+) bytes allocated$/\1/p"; do
  of_report=$(sed -n -E "${part#*|}" <<<"$heap_report")
  of_floor=$(sed -n -E "${part#*|}" <<<"$heap_floor")
  if [ -z "$of_report" ] || [ -z "$of_floor" ]; then
    die "valgrind's heap usage gave no ${part%%|*}: $heap_report; $heap_floor"
  fi
  same="not the same"
  [ "$of_report" != "$of_floor" ] || same="the same"
  row "heap ${part%%|*}, against the fixed text" "$same" \
    "heap ${part%%|*}, against the fixed text"
done

if $record; then
  {
    awk -F'\t' -v compiler="$compiler" '$1 != compiler' "$baseline_file"
    printf '%s\n' "${recorded[@]}"
  } >"$work/baseline"
  cp "$work/baseline" "$baseline_file"
  echo "cost: recorded the counts of $compiler in $baseline_file"
fi
finish
