#!/usr/bin/env bash
# Counts instructions with callgrind and sets them against the budgets:
#   1. the driver per line (write_report, less the rule it calls), against
#      a program that writes the same fixed lines through std::cout with
#      the same per-line flush, per line, so that the report's range moves
#      neither;
#   2. digit_sum_step per call, over a workload of its own (the texts of
#      -999 to 999, whatever range the report covers), against copying
#      each text, the least any rule does;
#   3. growth from 10^5 to 10^6 digits, for each shape of long text, and
#      the instructions each added digit costs beside a reference shape,
#      which show that each shape's walk spans the text;
#   4. heap use, its blocks and its bytes, against the fixed-text program;
#   5. the first two figures against the same figures of the commit the
#      change starts from, built by the same compiler in the same run:
#      the merge base with the branch's upstream where that is older than
#      HEAD, else HEAD where tracked files have uncommitted changes, else
#      HEAD's parent; --base=REV names another. The base is built with
#      this tree's range (kReportFirst and kReportLast), so that both
#      write the same lines and a change of the range alone moves neither
#      figure. Where there is no such commit (no
#      history, a shallow clone) or it cannot be built, it says so and
#      judges every other budget.
# Instruction counts are deterministic for a given binary, unlike times on
# a shared machine, and every budget compares two programs of the same
# compiler: RANGE_REPORT_COST_CXX (default g++), never CXX; CXXFLAGS, if
# set, applies to every build. The fixed text is a target of the same
# build as the program (bench/CMakeLists.txt), compiled as it is. Prints
# each figure beside its budget, every one of them whatever else fails,
# and last "cost: N figures measured, every budget held"; exits 1 if one
# is missed or cannot be measured, or if a program measured does not exit
# 0. Writes nothing in the tree. Needs valgrind, git and what the plain
# build needs (a compiler, cmake, make); not Google Benchmark. --budgets
# prints each budget, "figure<TAB>budget", and measures nothing.
#   bash bench/cost.sh [--budgets | --base=REV]
set -euo pipefail
shopt -s inherit_errexit
here=${BASH_SOURCE[0]%/*}
[[ ${BASH_SOURCE[0]} == */* ]] || here=.
source "$here/../.ci/lib.sh"
usage_check "bash bench/cost.sh [--budgets | --base=REV]" --budgets --base= \
  -- "$@"
base_given=""
case "$#:${1-}" in
  0: | 1:--budgets) ;;
  1:--base=?*) base_given=${1#--base=} ;;
  *) usage_error ;;
esac

# The budgets, each said here once: the figure, its test, its limit.
budgets=(
  "driver per line, against the fixed text|<=|1.2|x"
  "digit_sum_step per call, against copying the text|<=|3|x"
  "growth from 10^5 to 10^6 digits|<=|12|x"
  "instructions per added digit, beside one-eights|>=|1| more"
  "heap blocks, against the fixed text|==|the same|"
  "heap bytes, against the fixed text|==|the same|"
  "driver per line, beside the base commit|<=|1.01|x"
  "digit_sum_step per call, beside the base commit|<=|1.01|x"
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
top=$PWD

cxx=${RANGE_REPORT_COST_CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
die() {
  echo "cost: $*" >&2
  exit 1
}
# Each budget missed, or a figure that could not be measured, is kept in
# missed and told at the end, so that every budget is measured and
# printed whatever else fails.
missed=()
declare -A judged=()
not_measured() {
  echo "cost: $*" >&2
  missed+=("$*")
}

# built SOURCE BUILD: a Release build of the tree SOURCE in BUILD, of its
# own each time, so that the compiler and flags measured are those of this
# run: the program, rule_cost, and fixed_report, the floor, from the
# report's own lines, written into BUILD/bench/fixed_report.cpp.
built() {
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF -DRANGE_REPORT_BENCH=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || return
  quietly cmake --build "$2" --parallel --target range_report rule_cost ||
    return
  "$2/range_report" >"$2/report.txt" || {
    echo "cost: range_report failed (status $?); there is no report to copy" >&2
    return 1
  }
}
# floor REPORT OUT: the fixed-text program of the lines of REPORT, built
# as the program is, in this run's build of the tree here, copied to OUT.
floor() {
  {
    echo '#include <iostream>'
    echo '#include <string_view>'
    echo 'static constexpr std::string_view kLines[] = {'
    sed 's/.*/  "&\\n",/' "$1"
    echo '};'
    echo 'int main() {'
    echo '  for (std::string_view line : kLines) {'
    echo '    std::cout << line;'
    echo '    std::cout.flush();'
    echo '  }'
    echo '}'
  } >"$build/bench/fixed_report.cpp"
  quietly cmake --build "$build" --target fixed_report
  cp "$build/bench/fixed_report" "$2"
}
# codegen SOURCE: the flags that change the code of SOURCE's compile in
# this run's build (-O, -f, -m, -g, -D and -U), one a line, sorted.
codegen() {
  jq -r --arg source "$1" '.[] | select(.file | endswith($source)) | .command' \
    "$build/compile_commands.json" | tr ' ' '\n' | grep -E '^-[OfmgDU]' | sort
}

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
# since a budget that no figure was set against holds nothing; the
# budgets beside the base commit are not judged where there is none, and
# say so. A figure that is a ratio of a count to itself holds nothing
# either: it reads exactly 1 only if the two programs are one.
finish() {
  local joined row figures=${#judged[@]}
  for row in "${budgets[@]}"; do
    [ -n "${judged[${row%%|*}]-}" ] || [[ ${row%%|*} == *"base commit" && -n $no_base ]] ||
      missed+=("${row%%|*} (no figure measured for it)")
  done
  if [ ${#missed[@]} -gt 0 ]; then
    joined=$(printf '%s; ' "${missed[@]}")
    die "missed: ${joined%; }"
  fi
  echo "cost: $figures figures measured, every budget held${no_base:+; not compared with a base commit: $no_base}"
}
# The verdict, on figures that must miss and hold their budgets, before
# any is measured, and a run with one missed, which must fail.
for planted in "1.21x|driver per line, against the fixed text|MISSED" \
  "1.2x|driver per line, against the fixed text|within" \
  "not the same|heap bytes, against the fixed text|MISSED" \
  "1.0101x|digit_sum_step per call, beside the base commit|MISSED" \
  "1.01x|digit_sum_step per call, beside the base commit|within"; do
  IFS='|' read -r value figure verdict <<<"$planted"
  got=$(row planted "$value" "$figure")
  [[ $got == *" $verdict" ]] ||
    die "the verdict of $value against the budget of $figure is not $verdict: $got"
done
if (no_base="" && row planted 1.21x "driver per line, against the fixed text" \
  >/dev/null && finish) >/dev/null 2>&1; then
  die "a run that missed a budget did not fail"
fi
judged=()

# The base commit, and why it was chosen; no_base says why there is none.
no_base="" base="" why_base=""
git_here() { git -C "$top" "$@"; }
if ! git_here rev-parse --git-dir >/dev/null 2>&1; then
  no_base="$top is not a git checkout"
elif [ -n "$base_given" ]; then
  base=$(git_here rev-parse --verify --quiet "$base_given^{commit}") ||
    die "--base=$base_given names no commit"
  why_base="given with --base"
elif fork=$(git_here merge-base HEAD '@{upstream}' 2>/dev/null) &&
  [ "$fork" != "$(git_here rev-parse HEAD)" ]; then
  base=$fork why_base="where HEAD parts from its upstream branch"
elif [ -n "$(git_here status --porcelain --untracked-files=no)" ]; then
  base=$(git_here rev-parse HEAD) why_base="HEAD, since tracked files have uncommitted changes"
elif parent=$(git_here rev-parse --verify --quiet 'HEAD^'); then
  base=$parent why_base="HEAD's parent"
else
  no_base="HEAD has no parent here (no history, or a shallow clone)"
fi
# A base that is the change itself compares nothing.
if [ -n "$base" ] && [ "$base" = "$(git_here rev-parse HEAD)" ] &&
  [ -z "$(git_here status --porcelain --untracked-files=no)" ]; then
  no_base="the base $base is the change itself" base=""
fi

compiler="$cxx $("$cxx" -dumpfullversion 2>/dev/null || "$cxx" -dumpversion)"
echo "cost: measuring with $compiler${base:+, against $(git_here rev-parse --short "$base"), $why_base}"
build=$work/build
built . "$build" || die "the tree here could not be built"
floor "$build/report.txt" "$work/fixed_report"
# The floor is compiled as the program is, or it floors nothing.
if [ "$(codegen bench/fixed_report.cpp)" != "$(codegen src/report.cpp)" ]; then
  not_measured "the fixed text is not compiled as the program is:" \
    "$(codegen bench/fixed_report.cpp | paste -sd' '), where src/report.cpp has" \
    "$(codegen src/report.cpp | paste -sd' ')"
fi
# same_range TREE: sets the range of the report in TREE to the one here,
# read off this tree's report, so that both write the same lines.
same_range() {
  local header=$1/src/range_report/report.h first last
  first=$(sed -n '1s/:.*//p' "$build/report.txt")
  last=$(sed -n '$s/:.*//p' "$build/report.txt")
  sed -i -E "s/(kReportFirst = )-?[0-9]+;/\1$first;/; s/(kReportLast = )-?[0-9]+;/\1$last;/" \
    "$header" 2>/dev/null
  if ! grep -q "kReportFirst = $first;" "$header" ||
    ! grep -q "kReportLast = $last;" "$header"; then
    echo "cost: the base's range could not be set to $first..$last in $header" >&2
    return 1
  fi
}
if [ -n "$base" ]; then
  mkdir "$work/base"
  if ! git_here archive "$base" | tar -x -C "$work/base" ||
    ! same_range "$work/base" 2>"$work/base.log" ||
    ! built "$work/base" "$work/base-build" 2>>"$work/base.log" ||
    ! floor "$work/base-build/report.txt" "$work/base_fixed_report"; then
    no_base="the base commit $base could not be built: $(tail -n 3 "$work/base.log")"
    base=""
  fi
fi

# driver_figures BUILD FLOOR: the driver's instructions per line, the fixed
# text's, and their ratio, over BUILD's report, FLOOR its fixed text.
# Start-up, the same for any range, is in neither.
driver_figures() {
  local lines driver rule fixed per_line floor_per_line
  lines=$(wc -l <"$1/report.txt")
  [ "$lines" -gt 0 ] || die "the report of $1 has no line"
  driver=$(LD_BIND_NOW=1 instructions "write_report in range_report" \
    "was write_report inlined into main?" \
    --toggle-collect='range_report::write_report*' "$1/range_report")
  rule=$(LD_BIND_NOW=1 rule_instructions "the rule in range_report" \
    "$1/range_report")
  fixed=$(LD_BIND_NOW=1 instructions "main of the fixed-text program" "" \
    --toggle-collect=main "$2")
  per_line=$(figure "the driver per line" "%.2f" "(driver - rule) / lines" \
    driver="$driver" rule="$rule" lines="$lines")
  floor_per_line=$(figure "the fixed text per line" "%.2f" "fixed / lines" \
    fixed="$fixed" lines="$lines")
  echo "$lines $per_line $floor_per_line $(figure "the driver against the fixed text" \
    "%.4f" "d / f" d="$per_line" f="$floor_per_line")"
}
# rule_figures BUILD: the rule's instructions per call over rule_cost's
# workload, copying's, and their ratio. The dynamic linker binds memcpy
# and memmove on their first call, wherever it falls; binding everything
# at start-up keeps that one-time cost out of both figures.
rule_figures() {
  local workload calls rule copy
  workload=$("$1/bench/rule_cost" workload) ||
    die "rule_cost workload failed (status $?)"
  calls=${workload%% calls*}
  [[ $calls =~ ^[1-9][0-9]*$ ]] || die "rule_cost workload said '$workload'"
  rule=$(LD_BIND_NOW=1 rule_instructions "digit_sum_step on the workload" \
    "$1/bench/rule_cost" workload)
  copy=$(LD_BIND_NOW=1 instructions "copy_text on the workload" \
    "was copy_text inlined away?" \
    --toggle-collect='range_report_bench::copy_text*' "$1/bench/rule_cost" \
    workload)
  echo "$calls $(figure "the rule per call" "%.2f" "rule / calls" rule="$rule" calls="$calls") $(
    figure "copying per call" "%.2f" "copy / calls" copy="$copy" calls="$calls") $(
    figure "the rule against copying" "%.4f" "rule / copy" rule="$rule" copy="$copy")"
}

# above_floor RATIO WHAT: WHAT, a figure against its floor, is RATIO, which
# must be more than 1: the driver writes the fixed text's lines and does
# more, and the rule copies the text and does more. 1 or less is a figure
# set against itself, or a floor that is not its floor.
above_floor() {
  awk -v r="$1" 'BEGIN { exit !(r > 1) }' || not_measured "$2 reads ${1}x," \
    "which it cannot: a figure set against itself, or a floor that is not its floor"
}
if driver=$(driver_figures "$build" "$work/fixed_report"); then
  read -r lines per_line floor_per_line ratio <<<"$driver"
  row "driver instructions per line ($lines lines)" "$per_line"
  row "fixed-text instructions per line" "$floor_per_line"
  row "driver per line, against the fixed text" "${ratio}x" \
    "driver per line, against the fixed text"
  above_floor "$ratio" "the driver against the fixed text"
else
  not_measured "the driver could not be measured"
fi
if rule=$(rule_figures "$build"); then
  read -r calls per_call copy_per_call against_copy <<<"$rule"
  row "digit_sum_step instructions per call ($calls calls)" "$per_call"
  row "copy_text instructions per call" "$copy_per_call"
  row "digit_sum_step per call, against copying the text" "${against_copy}x" \
    "digit_sum_step per call, against copying the text"
  above_floor "$against_copy" "the rule against copying the text"
else
  not_measured "the rule could not be measured"
fi
# beside_base WHAT HEAD FIGURES...: WHAT at the base commit, the second
# number that FIGURES (driver_figures or rule_figures on the base's build)
# prints, and HEAD, this tree's figure, beside it, against the budget
# "WHAT, beside the base commit". The base is built apart from this tree,
# so that a ratio of exactly 1 is a reading of two builds.
beside_base() {
  local what=$1 head=$2 figures
  shift 2
  if [ -n "$head" ] && figures=$("$@"); then
    read -ra figures <<<"$figures"
    row "$what at $short" "${figures[1]}"
    row "$what, beside the base commit" \
      "$(figure "$what beside the base" "%.4f" "h / b" h="$head" b="${figures[1]}")x" \
      "$what, beside the base commit"
  else
    not_measured "$what could not be measured beside the base commit $short"
  fi
}
if [ -n "$base" ]; then
  short=$(git_here rev-parse --short "$base")
  beside_base "driver per line" "${per_line-}" driver_figures \
    "$work/base-build" "$work/base_fixed_report"
  beside_base "digit_sum_step per call" "${per_call-}" rule_figures \
    "$work/base-build"
else
  echo "cost: not compared with a base commit: $no_base"
fi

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

finish
