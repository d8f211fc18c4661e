#!/usr/bin/env bash
# CI's checks, each a function run by name; each is a test of CI's CTest
# project (.ci/CMakeLists.txt), which says what each needs of another, its
# labels and its timeout. Run from the top of a fresh copy of the checkout
# (.ci/stage), with CI_WORK a folder the checks share: what one check
# leaves for another (a report, a claim on a failed test) goes there. Each
# ends with its reason, in the words of the tool that found it.
# Sourced, it defines its functions and runs nothing, for its tests.
#   bash .ci/checks.sh CHECK [ARGUMENT...]
# shellcheck disable=SC2016 # its patterns hold backticks
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[[ ${BASH_SOURCE[0]} == */* ]] || here=.
source "$here/lib.sh"
sourced=false
[ "${BASH_SOURCE[0]}" = "$0" ] || sourced=true
if ! $sourced; then
  usage_check "bash .ci/checks.sh CHECK [ARGUMENT...]" -- "$@"
  [ $# -ge 1 ] || usage_error
fi
cd "$here/.."
work=${CI_WORK:?CI_WORK names the folder the checks share}
mkdir -p "$work"
fail() {
  echo "ci: $*" >&2
  exit 1
}
warnings=(-Wall -Wextra -Wpedantic -Wconversion -Wshadow)
# What a plain build builds: the program and the libraries it links, no
# test, no benchmark.
plain_build=(range_report librange_report_digit_sum_step.a
  librange_report_report.a)

# ---- The docs' commands -------------------------------------------------
# The README's two commands, which CI runs as they are written here; the
# README must give them the same way, as its first two fenced sh blocks.
first_command='cmake -B build && cmake --build build --target range_report && ./build/range_report'
test_command='bash tests/setup.sh && cmake --workflow --preset release'
# sh_block N: the Nth fenced sh block of the README.
sh_block() {
  awk -v n="$1" '/^```/ { if (inside) { inside = 0; next }
    if ($0 == "```sh") { count++; inside = (count == n); next } } inside' README.md
}
# doc_commands DOC TITLE: each command in backticks in DOC's list item
# whose bold title is TITLE ("- **TITLE**: ..."), to the next item, one a
# line.
doc_commands() {
  awk -v title="- **$2**" '
    index($0, title) == 1 { inside = 1 }
    inside && /^- / && index($0, title) != 1 { inside = 0 }
    inside && /^$/ { inside = 0 }
    inside { text = text " " $0 }
    END {
      while (match(text, /`[^`]+`/)) {
        print substr(text, RSTART + 1, RLENGTH - 2)
        text = substr(text, RSTART + RLENGTH)
      }
    }' "$1" | tr -s ' '
}
# doc_block DOC HEADING: the first fenced block below the heading
# "## HEADING" of DOC, as a reader would copy it.
doc_block() {
  awk -v heading="## $2" '
    $0 == heading { below = 1; next }
    below && /^```/ { if (inside) exit; inside = 1; next }
    inside' "$1"
}
# listed ARGUMENT...: the names of the tests ctest lists with the
# arguments, one a line.
listed() { ctest --show-only=json-v1 "$@" | jq -r '.tests[].name'; }
# selects_as_said DOC COMMAND SELECTED: fails, naming DOC and COMMAND,
# unless the test names SELECTED are what COMMAND says it selects: with
# "-L exhaustive", the check of every 32-bit integer alone; otherwise at
# least one test, and not that check.
selects_as_said() {
  local expected="the everyday tests"
  if [[ " $2 " == *" -L exhaustive "* ]]; then
    expected="verify_rule alone"
    [ "$3" = verify_rule ] && return 0
  elif [ -n "$3" ] && ! grep -qx verify_rule <<<"$3"; then
    return 0
  fi
  local shown=${3//$'\n'/ }
  fail "$1 gives \`$2\`, which selects ${shown:-no test}, not $expected"
}

# ---- What a failed check tells ------------------------------------------
# told CHECK LOG: what ctest shows of the check CHECK, whose whole output
# is LOG: its reasons, each once across the run, and at most its last 200
# lines, after a line that says where the rest is.
#  - Left out: the lines that say a step went well (a passed test, a
#    build's progress, CMake's "-- " status, ctest's "Start").
#  - A failed GoogleTest test's account, or a warning (with the indented
#    lines of its message or source that follow it), is told by the first
#    check to tell it, which claims it in CI_WORK/told; another check names
#    it in one line. A warning that a check's output gives twice, as
#    without_warnings quotes it again at the end, is told at its last.
told() {
  local key kind line claims=$work/told others
  mkdir -p "$claims"
  others=$(mktemp)
  while IFS=$'\t' read -r kind line; do
    key=$(printf '%s' "$line" | md5sum)
    key=${key%% *}
    if mkdir "$claims/$key" 2>/dev/null; then
      echo "$1" >"$claims/$key/by"
    elif [ "$(cat "$claims/$key/by" 2>/dev/null)" != "$1" ]; then
      printf '%s\t%s\t%s\n' "$kind" "$(cat "$claims/$key/by" 2>/dev/null)" "$line" >>"$others"
    fi
  done < <(awk '
    match($0, /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: [^ ]+ \.*\*+/) {
      name = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
      print "test\t" name; next
    }
    tolower($0) ~ /(^|[^[:alnum:]_])warning([^[:alnum:]_]|$)/ && !/^[[:space:]]/ &&
      !/^a tool warned during: / { print "warning\t" $0 }' "$2" | sort -u)
  awk -v others="$others" '
    BEGIN {
      while ((getline line < others) > 0) { split(line, f, "\t"); by[f[1], f[3]] = f[2] }
    }
    FNR == 1 { reading++ }
    # The first reading of LOG: where each warning comes last.
    reading == 1 { if (warning($0)) last[$0] = FNR; next }
    function warning(l) {
      return tolower(l) ~ /(^|[^[:alnum:]_])warning([^[:alnum:]_]|$)/ && l !~ /^[[:space:]]/ &&
        l !~ /^a tool warned during: /
    }
    hiding && /^([[:space:]]|$)/ { next }
    { hiding = 0 }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ {
      skipping = 0
    }
    skipping { next }
    /^ +Start +[0-9]+: / || /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed / { next }
    /^\[ *[0-9]+(\/[0-9]+|%)\] / || /^-- / { next }
    match($0, /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: [^ ]+ \.*\*+/) {
      name = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
      print
      if (("test", name) in by) {
        print "    (" name ": its account is under " by["test", name] ", which failed it first)"
        skipping = 1
      }
      next
    }
    warning($0) {
      if (FNR != last[$0]) { hiding = 1; next }
      if (("warning", $0) in by) {
        print "(a warning told under " by["warning", $0] ": " substr($0, 1, 100) ")"
        hiding = 1; next
      }
    }
    { print }' "$2" "$2" >"$2.told"
  rm -f "$others"
  local lines
  lines=$(wc -l <"$2.told")
  if [ "$lines" -gt 200 ]; then
    echo "ci: the first $((lines - 200)) lines of what this check tells are left out; all it printed is in $2"
    tail -n 200 "$2.told"
  else
    cat "$2.told"
  fi
  rm -f "$2.told"
}

# ---- The README's commands ----------------------------------------------
# The README's first command, where GoogleTest is installed: it builds the
# program alone, no test among it, and prints the report, which same-report
# compares with the tested build's.
check_first_command() {
  [ "$(sh_block 1)" = "$first_command" ] ||
    fail "the README's first command is not the one CI runs: $first_command"
  [ "$(sh_block 2)" = "$test_command" ] ||
    fail "the README's test command is not the one CI runs: $test_command"
  # The report to a file, for same-report. Where a tool warned, the check
  # tells the warnings, as without_warnings quotes them; where the command
  # failed, the end of what it printed.
  without_warnings bash -c "$first_command" >"$work/first.txt" \
    2>"$work/first.warned" || {
    if [ -s "$work/first.warned" ]; then
      cat "$work/first.warned"
    else
      tail -n 40 "$work/first.txt"
    fi
    fail "the README's first command failed"
  }
  bash .ci/built build "${plain_build[@]}"
}
# A build where GoogleTest cannot be found says so and builds the program.
check_no_gtest() {
  local build=$work/no_gtest
  without_warnings cmake -S . -B "$build" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON | tee "$work/no_gtest.log"
  grep -q '^-- Tests not built: GoogleTest was not found' "$work/no_gtest.log" ||
    fail "configured without GoogleTest, it did not say the tests are not built"
  without_warnings cmake --build "$build"
  "$build/range_report" >"$work/no_gtest.txt"
}

# ---- The builds of .ci/builds.txt --------------------------------------
# verify_rule_left_out PRESET: the everyday test preset leaves the check
# of every 32-bit integer out even where RANGE_REPORT_EXHAUSTIVE=ON
# registers it for every configuration, and plain ctest then lists it.
verify_rule_left_out() {
  local build=build-$1 plain preset
  cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=ON >/dev/null
  plain=$(listed --test-dir "$build") preset=$(listed --preset "$1")
  cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=OFF >/dev/null
  grep -qx verify_rule <<<"$plain" ||
    fail "with RANGE_REPORT_EXHAUSTIVE=ON, plain ctest in $build lists no verify_rule"
  [ -n "$preset" ] || fail "ctest --preset $1 lists no test"
  ! grep -qx verify_rule <<<"$preset" ||
    fail "ctest --preset $1 lists verify_rule, the check of every 32-bit integer"
}
# empty_selection_fails PRESET: the everyday test preset fails when it
# selects no test, saying so, and passes the same selection with
# --no-tests=ignore, so that what fails it is the empty selection.
empty_selection_fails() {
  local said
  if said=$(ctest --preset "$1" -R '^no such test$' 2>&1); then
    fail "ctest --preset $1 passed, selecting no test: $said"
  fi
  [[ $said == *"No tests were found"* ]] ||
    fail "ctest --preset $1, selecting no test, failed for another reason: $said"
  ctest --preset "$1" -R '^no such test$' --no-tests=ignore >/dev/null ||
    fail "ctest --preset $1 failed with --no-tests=ignore too"
}
make_readme() {
  without_warnings bash -c "$test_command"
  build-release/range_report >"$work/tested_report.txt"
  verify_rule_left_out release
  empty_selection_fails release
}
make_workflow() {
  without_warnings cmake --workflow --preset "$1"
  verify_rule_left_out "$1"
  empty_selection_fails "$1"
}
make_preset() {
  without_warnings cmake --preset "$1"
  without_warnings cmake --build --preset "$1"
}
# A Debian package's build: CMake reads no CPPFLAGS, so they go with the
# compiler flags, as debhelper's cmake build passes them. Each ctest
# command that the packaging guide gives for such a build selects what it
# says it does.
make_debian() {
  local build=build-$1 command words commands=0
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) $CXXFLAGS" \
    LDFLAGS=$(dpkg-buildflags --get LDFLAGS) without_warnings cmake -S . \
    -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER="${1#debian-}" \
    -DRANGE_REPORT_BENCH=ON -DRANGE_REPORT_WERROR=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  without_warnings cmake --build "$build"
  [ "$2" = all ] || return 0
  ctest --test-dir "$build" --no-tests=error --output-on-failure
  while read -r command; do
    read -ra words <<<"$command"
    [ "${words[0]}" = ctest ] || continue
    commands=$((commands + 1))
    cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=OFF >/dev/null
    selects_as_said PACKAGING.md "$command" \
      "$(cd "$build" && listed "${words[@]:1}")"
  done < <(doc_commands PACKAGING.md "Tests are quick")
  [ "$commands" -ge 2 ] ||
    fail "PACKAGING.md's item 'Tests are quick' gives $commands ctest commands, not 2"
  cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=ON >/dev/null
  [ "$(listed --test-dir "$build" -L exhaustive)" = verify_rule ] ||
    fail "RANGE_REPORT_EXHAUSTIVE=ON does not register verify_rule in $build"
}
# A packager's build, as the packaging guide gives it, with CI=true, which
# must not make warnings errors: it looks for no test or benchmark
# library, builds what a plain build does, and installs exactly the
# program and its man page, the program printing the tested report.
make_packager() {
  local build=build-$1 block
  block=$(doc_block PACKAGING.md "A packager's build")
  [[ $block == *"-B $build "* ]] ||
    fail "PACKAGING.md's packager's build is not made in $build: $block"
  CI=true CMAKE_EXPORT_COMPILE_COMMANDS=ON without_warnings \
    bash -euo pipefail -c "$block"
  ! grep -Eq '^(GTest_DIR|GTEST_[A-Z_]*|benchmark_DIR):' "$build/CMakeCache.txt" ||
    fail "with tests off it looked for a test or benchmark library"
  bash .ci/built "$build" "${plain_build[@]}"
  bash .ci/installed stage
  stage/usr/bin/range_report >"$work/installed_report.txt"
  local left
  left=$(git ls-files --others --exclude-standard)
  [ -z "$left" ] ||
    fail "the packager's block leaves in git status: $(paste -sd' ' <<<"$left")"
}
make_packager_none() {
  without_warnings cmake -S . -B "build-$1" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=None -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
}
# A multi-config build: ctest -C CONFIG runs CONFIG's own programs, and
# fails saying they are not built until CONFIG is built; Exhaustive is
# none of its configurations; each ctest command that the packaging guide
# gives for it selects what it says.
make_multi() {
  local build=build-$1 config command words for_exhaustive exhaustive said
  without_warnings cmake -S . -B "$build" -G "Ninja Multi-Config" \
    -DBUILD_TESTING=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  without_warnings cmake --build "$build" --config Debug
  if said=$(ctest --test-dir "$build" -C Release 2>&1); then
    fail "with only Debug built, ctest -C Release passed"
  fi
  [[ $said == *_NOT_BUILT* ]] ||
    fail "with only Debug built, ctest -C Release failed without saying" \
      "its tests are not built: ${said: -400}"
  without_warnings cmake --build "$build" --config Release
  for config in Debug Release; do
    ctest --test-dir "$build" -C "$config" --no-tests=error --output-on-failure
  done
  if said=$(ctest --test-dir "$build" -C Exhaustive 2>&1) ||
    [[ $said == *"Test #"* ]]; then
    fail "ctest -C Exhaustive ran tests under a multi-config generator: ${said: -400}"
  fi
  mapfile -t commands < <(doc_commands PACKAGING.md "Multi-config generators" |
    grep '^ctest ' || [ $? -eq 1 ])
  [ ${#commands[@]} -ge 2 ] || fail "PACKAGING.md's item 'Multi-config" \
    "generators' gives ${#commands[@]} ctest commands, not 2"
  for exhaustive in OFF ON; do
    cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=$exhaustive >/dev/null
    for command in "${commands[@]}"; do
      for_exhaustive=OFF
      [[ " $command " != *" -L exhaustive "* ]] || for_exhaustive=ON
      [ "$for_exhaustive" = "$exhaustive" ] || continue
      for config in Debug Release; do
        read -ra words <<<"${command//CONFIG/$config}"
        selects_as_said PACKAGING.md "${command//CONFIG/$config}" \
          "$(listed --test-dir "$build" "${words[@]:1}")"
      done
    done
  done
  cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=OFF >/dev/null
}
# every_test_registered BUILD [CONFIG]: each GoogleTest program of BUILD
# (tests/*_test, of CONFIG in a multi-config build) has each test it
# defines registered with ctest, so that no test and no program is left
# out of the runs.
every_test_registered() {
  local build=$1 folder=$1/tests program defined registered programs=0
  [ -z "${2-}" ] || folder=$folder/$2
  ctest --test-dir "$build" ${2:+-C "$2"} --show-only=json-v1 |
    jq -r '.tests[].command[0] // empty | sub(".*/"; "")' >"$work/registered.$$"
  for program in "$folder"/*_test; do
    [ -x "$program" ] || continue
    programs=$((programs + 1))
    defined=$("$program" --gtest_list_tests | grep -c '^  ' || [ $? -eq 1 ])
    registered=$(grep -cxF "${program##*/}" "$work/registered.$$" || [ $? -eq 1 ])
    [ "$defined" = "$registered" ] ||
      fail "${program#"$build"/} defines $defined tests, of which ctest registers $registered"
  done
  rm -f "$work/registered.$$"
  [ "$programs" -gt 0 ] || fail "$folder holds no GoogleTest program"
  echo "ci: every test of the $programs GoogleTest programs of $folder is registered"
}
# build NAME MADE LEVEL ASSERTIONS SANITIZED WERROR USER TESTS: one row of
# .ci/builds.txt, made and checked.
build() {
  local name=$1 everywhere=("${warnings[@]/#/--with=}") unguarded=()
  flag() {
    local -n list=$1
    if [ "$3" = yes ]; then list+=("--with=$2"); else list+=("--without=$2"); fi
  }
  flag everywhere -D_GLIBCXX_ASSERTIONS "$4"
  flag everywhere -Werror "$6"
  flag everywhere -DCI_USER_FLAG "$7"
  flag unguarded -fsanitize=address,undefined "$5"
  flag unguarded -fno-sanitize-recover=all "$5"
  unset CXXFLAGS CPPFLAGS LDFLAGS
  [ "$7" != yes ] || export CXXFLAGS=-DCI_USER_FLAG
  "make_${2//-/_}" "$name" "$8"
  local configs=()
  [ "$2" != multi ] || configs=(--config=Debug)
  bash .ci/compiles --level="$3" "${everywhere[@]}" ${configs[@]+"${configs[@]}"} \
    "build-$name"
  [ "$2" != multi ] ||
    bash .ci/compiles --level=-O3 "${everywhere[@]}" --config=Release "build-$name"
  # The tests' stdout guard loads before any sanitizer's runtime, and is
  # never sanitized.
  bash .ci/compiles "${unguarded[@]}" --except=tests/stdout_guard.cpp \
    "build-$name"
  if [ "$8" = all ]; then
    every_test_registered "build-$name" ${configs[@]+"${configs[0]#--config=}"}
  fi
}
check_build() {
  local row log status=0
  row=$(awk -v name="$1" '$1 == name' .ci/builds.txt)
  [ -n "$row" ] || fail "no build $1 in .ci/builds.txt"
  log=$work/build-$1.log
  # In the background, so that errexit holds in it: a subshell run where
  # its status is tested, as with ||, would ignore it.
  # shellcheck disable=SC2086 # a row's columns are words
  (build $row) >"$log" 2>&1 &
  wait $! || status=$?
  # A disabled or skipped test, which ctest passes, fails here, for a
  # build that must run every test.
  if [ "$status" -eq 0 ] && [[ $row == *" all" ]] &&
    grep -q '^The following tests did not run:' "$log"; then
    echo "ci: $1 left tests out, disabled or skipped:" >>"$log"
    sed -n '/^The following tests did not run:/,/^$/p' "$log" >>"$log.did_not_run"
    cat "$log.did_not_run" >>"$log"
    status=1
  fi
  cat "$log"
  return "$status"
}

# ---- The docs and the report -------------------------------------------
check_same_report() {
  cmp "$work/no_gtest.txt" "$work/tested_report.txt" ||
    fail "the build without GoogleTest prints another report"
  cmp "$work/installed_report.txt" "$work/tested_report.txt" ||
    fail "the packager's installed program prints another report"
  # What the README's first command printed ends with the report.
  tail -n "$(wc -l <"$work/tested_report.txt")" "$work/first.txt" \
    >"$work/first_report.txt"
  diff "$work/first_report.txt" "$work/tested_report.txt" ||
    fail "the README's first command prints another report than the tested build"
  echo "ci: the first command, the build without GoogleTest, the packager's" \
    "install and the tested build print the same report"
}
# The docs against what the tests expect, which no slip of the program
# changes, and against a plain build's install and cache: a build of this
# check's own, configured as the README's first command configures, so
# that a doc's slip is named whatever else fails.
check_report_docs() {
  local block docs=$work/docs
  mkdir -p "$docs"
  quietly cmake -S . -B "$docs/build"
  quietly cmake --build "$docs/build" --target range_report expected_of
  # The README's install, as it stands, into a folder of the run's own.
  block=$(doc_block README.md Install)
  [ "$block" = "cmake --install build" ] ||
    fail "the README's install is not the one CI runs, cmake --install build: $block"
  (cd "$docs" && DESTDIR=$docs/stage quietly bash -euo pipefail -c "$block")
  "$docs/build/tests/expected_of" >"$work/expected_report.txt"
  bash .ci/lint --report="$work/expected_report.txt" \
    --rule="$docs/build/tests/expected_of" --build="$docs/build"
}
check_lint() { bash .ci/lint --checks="$1"; }

# ---- The rule's proofs and its cost ---------------------------------------
check_fuzzing() { without_warnings bash tests/fuzz/run.sh 2000000; }
# DEVELOPING.md's rebuild of the release build and each ctest command it
# gives for the check of every 32-bit integer, as they stand, the latter
# running verify_rule; and every path the docs name in the release build,
# which it must make.
check_exhaustive() {
  local command commands path output
  while read -r path; do
    [ -e "$path" ] || fail "the docs name $path, which the release build does not make"
  done < <(grep -ohE 'build-release/[A-Za-z0-9_./-]*[A-Za-z0-9_]' README.md \
    PACKAGING.md DEVELOPING.md man/range_report.1 | sort -u)
  # The rebuild and everyday tests that DEVELOPING.md gives for after a
  # change, as it gives them, on the release build.
  command=$(tr '\n' ' ' <DEVELOPING.md | tr -s ' ' |
    grep -oE '`cmake --build --preset release[^`]*`' | tr -d '`' | sed -n 1p)
  [ -n "$command" ] || fail "DEVELOPING.md gives no command to rebuild and test the release build"
  echo "ci: DEVELOPING.md's \`$command\`"
  bash -euo pipefail -c "$command"
  mapfile -t commands < <(grep -oE '`ctest [^`]*exhaustive[^`]*`' DEVELOPING.md |
    tr -d '`' | sort -u)
  [ ${#commands[@]} -gt 0 ] ||
    fail "DEVELOPING.md gives no ctest command for the check of every 32-bit integer"
  for command in "${commands[@]}"; do
    echo "ci: DEVELOPING.md's \`$command\`"
    output=$(bash -euo pipefail -c "$command" 2>&1) || {
      echo "$output"
      fail "DEVELOPING.md's \`$command\` failed"
    }
    echo "$output"
    grep -qE 'Test +#[0-9]+: verify_rule .* Passed' <<<"$output" ||
      fail "DEVELOPING.md's \`$command\` did not run verify_rule"
  done
}
# Each command of DEVELOPING.md's Cost section that measures, as it
# stands: one with g++, one with clang at least. Each must measure: its
# last line says how many figures it judged, which a listing of the
# budgets does not print.
check_cost() {
  local command commands
  mapfile -t commands < <(awk '/^## Cost$/ { inside = 1; next } /^## / { inside = 0 }
    inside' DEVELOPING.md | grep -oE '`[^`]*bash bench/cost\.sh[^`]*`' | tr -d '`' |
    grep -v -- '--budgets' | sort -u)
  local plain=false clang=false
  for command in "${commands[@]}"; do
    [ "$command" != "bash bench/cost.sh" ] || plain=true
    [ "$command" != "RANGE_REPORT_COST_CXX=clang++ bash bench/cost.sh" ] || clang=true
  done
  if ! $plain || ! $clang; then
    fail "DEVELOPING.md's Cost section gives no command that measures with g++ and" \
      "one with clang: ${commands[*]}"
  fi
  for command in "${commands[@]}"; do
    echo "ci: DEVELOPING.md's \`$command\`"
    without_warnings bash -euo pipefail -c "$command" | tee "$work/cost.txt"
    grep -Eq '^cost: [1-9][0-9]* figures measured, every budget held' \
      "$work/cost.txt" || fail "\`$command\` measured nothing"
  done
}

# ---- Builds whose checks differ in kind -----------------------------------
check_reproducible() { without_warnings bash .ci/reproducible; }
# clang with libc++: the packaging guide's block run as it stands; every
# program of the build links libc++ and not libstdc++.
check_libcxx() {
  local block build=build-libc++ program libraries
  [ -f /usr/src/googletest/CMakeLists.txt ] ||
    fail "no GoogleTest sources in /usr/src/googletest (install googletest)"
  block=$(doc_block PACKAGING.md "With clang and libc++")
  [[ $block == *"ctest --test-dir $build"* ]] ||
    fail "PACKAGING.md's libc++ block does not test $build: $block"
  without_warnings bash -euo pipefail -c "$block"
  for program in "$build/range_report" "$build"/tests/*_test; do
    libraries=$(ldd "$program")
    grep -q 'libc++\.so' <<<"$libraries" ||
      fail "${program#"$build"/} does not link libc++"
    ! grep -q 'libstdc++' <<<"$libraries" ||
      fail "${program#"$build"/} links libstdc++"
  done
  echo "ci: clang with libc++ builds the program and the tests, and they pass"
}
# A project that embeds this one, built and tested by ctest itself.
check_consumer() {
  unset CXXFLAGS CPPFLAGS LDFLAGS CMAKE_BUILD_TYPE
  without_warnings ctest --build-and-test .ci/consumer "$work/consumer" \
    --build-generator "Unix Makefiles" \
    --build-options -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    --test-command ctest --no-tests=error --output-on-failure
}

! $sourced || return 0
check=$1
shift
declare -F "check_${check//-/_}" >/dev/null ||
  usage_error "no check named $check"
# The whole output goes to a log of its own; ctest shows its end, where
# the reason is, and the log holds the rest. In the background, so that
# errexit holds in the check.
mkdir -p "${CI_LOGS:-$work}/checks"
log=${CI_LOGS:-$work}/checks/${CI_CHECK:-$check}.log
status=0
("check_${check//-/_}" "$@") >"$log" 2>&1 &
wait $! || status=$?
told "${CI_CHECK:-$check}" "$log"
exit "$status"
