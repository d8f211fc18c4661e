#!/usr/bin/env bash
# CI's checks, each a function, run by the check's name: NAME runs
# check_NAME, and NAME.ARGUMENT runs check_NAME ARGUMENT (preset.debug,
# warnings.clang++). Each is a test of CI's CTest project
# (.ci/CMakeLists.txt), which says what each needs of another, its labels
# and its timeout. Run from the top of a fresh copy of the checkout, with
# what one check leaves for another in CI_WORK. Each prints its tools'
# own output, and ends, when it fails, with a line "ci: why". A check
# NAME.ARGUMENT whose whole name, with "." and "-" as "_" and "+" as "x",
# is a function's (packaging.libc++: check_packaging_libcxx) runs it.
# Sourced with --functions, it defines its functions and runs nothing.
#   bash .ci/checks.sh CHECK
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[[ ${BASH_SOURCE[0]} == */* ]] || here=.
source "$here/lib.sh"
fail() {
  echo "ci: $*" >&2
  exit 1
}
# What a plain build builds: the program and the libraries it links.
plain_build=(range_report librange_report_digit_sum_step.a
  librange_report_report.a)
# The README's two commands, as CI runs them; the README must give them so,
# as its first two fenced sh blocks.
first_command='cmake -B build && cmake --build build --target range_report && ./build/range_report'
test_command='bash tests/setup.sh && cmake --workflow --preset release'

# ---- Reading the docs ------------------------------------------------------
# sh_block N: the Nth fenced sh block of the README.
sh_block() {
  awk -v n="$1" '/^```/ { if (inside) { inside = 0; next }
    if ($0 == "```sh") { count++; inside = (count == n); next } } inside' README.md
}
# doc_block DOC HEADING: the first fenced block below the heading
# "## HEADING" of DOC, as a reader would copy it.
doc_block() {
  awk -v heading="## $2" '
    $0 == heading { below = 1; next }
    below && /^```/ { if (inside) exit; inside = 1; next }
    inside' "$1"
}
# listed ARGUMENT...: the tests ctest lists with the arguments, one a line.
listed() { ctest --show-only=json-v1 "$@" | jq -r '.tests[].name'; }
# shown COMMAND...: runs COMMAND, its output shown and kept in $kept, a
# file of this check's own; fails with its status.
shown() {
  "$@" 2>&1 | tee "$kept"
}

# ---- The tree ----------------------------------------------------------------
# The shell scripts, by name or by their first line, NUL-separated.
scripts() {
  git ls-files -z | while IFS= read -r -d '' file; do
    if [[ $file == *.sh || $file == *.bats ]] ||
      [ "$(head -c 19 -- "$file")" = '#!/usr/bin/env bash' ]; then
      printf '%s\0' "$file"
    fi
  done
}
check_shellcheck() {
  scripts >"$kept.scripts"
  [ -s "$kept.scripts" ] || fail "no script found to check"
  xargs -0 shellcheck --shell=bash --exclude=SC1091 --format=gcc <"$kept.scripts"
}
check_clang_format() {
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}
check_codespell() { git ls-files -z | xargs -0 codespell --; }
# Rules that no tool has, each for a fault seen here: a reader that stops
# early ends its writer by SIGPIPE, which pipefail makes a failure at
# random; a script without "set -euo pipefail" loses a failed command; a
# bats assertion that is the first part of a && list fails nothing.
check_script_rules() {
  local file faults=0
  scripts >"$kept.scripts"
  while IFS= read -r -d '' file; do
    if grep -nHE '(^|[^|])[|][[:space:]]*(head([^[:alnum:]_-]|$)|grep[[:space:]]+-[[:alpha:]]*[qm])' \
      -- "$file" | grep -vE '^[^:]+:[0-9]+:[[:space:]]*#'; then
      echo "$file: a pipe into a reader that stops early, which SIGPIPE and pipefail fail at random"
      faults=1
    fi
    if [[ $file == *.bats ]]; then
      if grep -nHE '^[[:space:]]*\[\[? .*\]\]? &&' -- "$file"; then
        echo "$file: an assertion as the first part of a && list, which bats does not fail"
        faults=1
      fi
    elif [ "$(head -c 2 -- "$file")" = '#!' ] && ! grep -qx 'set -euo pipefail' -- "$file"; then
      echo "$file: no \"set -euo pipefail\", so that a failure in a pipeline or a command goes on"
      faults=1
    fi
  done <"$kept.scripts"
  [ "$faults" -eq 0 ] || fail "the scripts break the rules above"
}
check_ci_functions() { bats --print-output-on-failure .ci/tests; }
check_setup_script() { bash tests/setup_test.sh; }
# The sandbox the check runs in holds: no capability, no network, and the
# host and the run's copy of the checkout (/tmp/source) read-only.
check_sandbox() {
  local capabilities interfaces
  capabilities=$(sed -n 's/^CapEff:[[:space:]]*//p' /proc/self/status)
  echo "CapEff: $capabilities"
  [ "$capabilities" = 0000000000000000 ] || fail "the check holds capabilities $capabilities"
  interfaces=$(awk -F: 'NR > 2 { gsub(/ /, "", $1); print $1 }' /proc/net/dev | paste -sd' ')
  echo "network interfaces: $interfaces"
  [ "$interfaces" = lo ] || fail "the check sees the network: $interfaces"
  if touch /etc/range_report-ci-probe 2>/dev/null ||
    touch /tmp/source/range_report-ci-probe 2>/dev/null ||
    mount -o remount,rw,bind / 2>/dev/null; then
    fail "the check could write the host"
  fi
  echo "ci: no capability, no network, the host read-only"
}

# ---- The README's commands ---------------------------------------------------
# The README's first command, as it stands: it builds the program and what
# it links alone, and prints the report, which same-report compares.
check_first_command() {
  [ "$(sh_block 1)" = "$first_command" ] ||
    fail "the README's first command is not the one CI runs: $first_command"
  bash -c "$first_command" >"$work/first.txt"
  bash .ci/built build "${plain_build[@]}"
}
# A build where GoogleTest cannot be found says so and builds the program.
check_no_gtest() {
  local build=$work/no_gtest
  shown cmake -S . -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  grep -q '^-- Tests not built: GoogleTest was not found' "$kept" ||
    fail "configured without GoogleTest, it did not say the tests are not built"
  cmake --build "$build"
  "$build/range_report" >"$work/no_gtest.txt"
}
# No compiler warns on the project's sources, built whole with COMPILER,
# with warnings as errors: a warning is then the compiler's error, in its
# own words; one that -Werror leaves a warning, as the linker's, fails too.
check_warnings() {
  local build=$work/warnings-$1
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$1" \
    -DRANGE_REPORT_WERROR=ON -DBUILD_TESTING=ON -DRANGE_REPORT_BENCH=ON >/dev/null
  shown cmake --build "$build"
  ! grep -E '(^|: )warning: ' "$kept" || fail "a tool warned (above)"
}
# CMake does not warn, configured as the README's first command does and
# with everything on.
check_cmake_warnings() {
  shown cmake -S . -B "$work/cmake-plain"
  cp "$kept" "$work/cmake-warnings.log"
  shown cmake -S . -B "$work/cmake-all" -DBUILD_TESTING=ON -DRANGE_REPORT_BENCH=ON \
    -DRANGE_REPORT_EXHAUSTIVE=ON
  cat "$kept" >>"$work/cmake-warnings.log"
  ! grep -A 10 '^CMake Warning' "$work/cmake-warnings.log" || fail "CMake warned (above)"
}

# ---- The presets -----------------------------------------------------------
# every_test_registered BUILD [CONFIG]: each GoogleTest program of BUILD
# has each test it defines registered with ctest.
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
  [ "$programs" -gt 0 ] || fail "$folder holds no GoogleTest program"
}
# multi_config BUILD CONFIGS: what the packaging guide says of a
# multi-config build: ctest -C CONFIG fails, saying so, for a
# configuration not built; Exhaustive is none of its configurations, and
# RANGE_REPORT_EXHAUSTIVE=ON lets ctest -C Release -L exhaustive select
# verify_rule alone.
multi_config() {
  local build=$1 config said
  for config in ${2//;/ }; do
    ! compgen -G "$build/tests/$config/*_test" >/dev/null || continue
    if said=$(ctest --test-dir "$build" -C "$config" 2>&1) || [[ $said != *_NOT_BUILT* ]]; then
      fail "ctest -C $config, with $config not built, did not fail saying so: ${said: -400}"
    fi
    break
  done
  if said=$(ctest --test-dir "$build" -C Exhaustive 2>&1) || [[ $said == *"Test #"* ]]; then
    fail "ctest -C Exhaustive ran tests in the multi-config build: ${said: -400}"
  fi
  cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=ON >/dev/null
  [ "$(listed --test-dir "$build" -C Release -L exhaustive)" = verify_rule ] ||
    fail "ctest -C Release -L exhaustive does not select verify_rule alone"
  cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=OFF >/dev/null
}
# A workflow preset, with a user's CXXFLAGS: made and tested (the release
# preset by the README's test command, as it stands), every test run and
# none skipped or disabled, each test preset failing on an empty
# selection, and its compiles holding what its cache promises
# (.ci/flags).
check_preset() {
  local preset=$1 build config configs said
  if [ "$preset" = release ]; then
    [ "$(sh_block 2)" = "$test_command" ] ||
      fail "the README's test command is not the one CI runs: $test_command"
    shown bash -c "$test_command"
    build-release/range_report >"$work/tested_report.txt"
  else
    shown cmake --workflow --preset "$preset" --fresh
  fi
  ! grep -A 20 '^The following tests did not run:' "$kept" ||
    fail "the $preset workflow left tests out, skipped or disabled (above)"
  build=$(sed -n 's/^-- Build files have been written to: //p' "$kept")
  [ -d "$build" ] || fail "the $preset workflow said no build folder"
  bash .ci/flags "$build"
  configs=$(sed -n 's/^CMAKE_CONFIGURATION_TYPES:[A-Z]*=//p' "$build/CMakeCache.txt")
  if [ -f "$build/tests/CTestTestfile.cmake" ]; then
    # A multi-config build's tests, of each configuration the workflow built.
    for config in ${configs//;/ }; do
      ! compgen -G "$build/tests/$config/*_test" >/dev/null ||
        every_test_registered "$build" "$config"
    done
    [ -n "$configs" ] || every_test_registered "$build"
  fi
  [ -z "$configs" ] || multi_config "$build" "$configs"
  if jq -e --arg p "$preset" '.testPresets[]? | select(.name == $p)' \
    CMakePresets.json >/dev/null; then
    if said=$(ctest --preset "$preset" -R '^no such test$' 2>&1) ||
      [[ $said != *"No tests were found"* ]]; then
      fail "ctest --preset $preset, selecting no test, did not fail for it: $said"
    fi
    [ -z "$(listed --preset "$preset" | grep -x verify_rule || [ $? -eq 1 ])" ] ||
      fail "ctest --preset $preset selects verify_rule, the check of every 32-bit integer"
  fi
}

# ---- The packaging guide's blocks, as they stand ---------------------------
# A packager's build, with CI=true, which must not make warnings errors: it
# looks for no test or benchmark library, builds what a plain build does,
# and installs exactly the program and its man page, the program printing
# the tested report; nothing is left in git status.
check_packaging_packager() {
  local block left
  block=$(doc_block PACKAGING.md "A packager's build")
  CI=true CMAKE_EXPORT_COMPILE_COMMANDS=ON bash -euo pipefail -c "$block"
  ! grep -E '^(GTest_DIR|GTEST_[A-Z_]*|benchmark_DIR):' build-packager/CMakeCache.txt ||
    fail "with tests off it looked for a test or benchmark library"
  bash .ci/built build-packager "${plain_build[@]}"
  bash .ci/installed stage
  bash .ci/flags build-packager
  stage/usr/bin/range_report >"$work/installed_report.txt"
  left=$(git ls-files --others --exclude-standard)
  [ -z "$left" ] || fail "the packager's block leaves in git status: $left"
}
# A Debian package's build, and the guide's ctest commands for a build of
# one configuration, each selecting what it says.
check_packaging_debian() {
  local block
  block=$(doc_block PACKAGING.md "A Debian package's build")
  CMAKE_EXPORT_COMPILE_COMMANDS=ON bash -euo pipefail -c "$block"
  bash .ci/flags build-debian
  every_test_registered build-debian
  [ -z "$(listed --test-dir build-debian | grep -x verify_rule || [ $? -eq 1 ])" ] ||
    fail "plain ctest lists verify_rule, the check of every 32-bit integer"
  [ "$(listed --test-dir build-debian -C Exhaustive -L exhaustive)" = verify_rule ] ||
    fail "ctest -C Exhaustive -L exhaustive does not select verify_rule alone"
  cmake build-debian -DRANGE_REPORT_EXHAUSTIVE=ON >/dev/null
  [ "$(listed --test-dir build-debian -L exhaustive)" = verify_rule ] ||
    fail "RANGE_REPORT_EXHAUSTIVE=ON does not register verify_rule for plain ctest"
}
# clang with libc++: every program of the build links libc++, not libstdc++.
check_packaging_libcxx() {
  local block program libraries
  block=$(doc_block PACKAGING.md "With clang and libc++")
  bash -euo pipefail -c "$block"
  for program in build-libc++/range_report build-libc++/tests/*_test; do
    libraries=$(ldd "$program")
    grep -q 'libc++\.so' <<<"$libraries" || fail "${program#*/} does not link libc++"
    ! grep 'libstdc++' <<<"$libraries" || fail "${program#*/} links libstdc++"
  done
}

# ---- The docs and the report -------------------------------------------------
check_same_report() {
  local report
  for report in no_gtest installed_report; do
    cmp "$work/$report.txt" "$work/tested_report.txt" ||
      fail "$report prints another report than the tested build"
  done
  # What the README's first command printed ends with the report.
  tail -n "$(wc -l <"$work/tested_report.txt")" "$work/first.txt" |
    diff - "$work/tested_report.txt" ||
    fail "the README's first command prints another report than the tested build"
}
# The docs against the tree, and against what the tests expect and a plain
# build's install, in a build of this check's own, configured as the
# README's first command configures.
check_docs() {
  local block docs=$work/docs
  mkdir -p "$docs"
  bash .ci/docs
  # The build's own output, which warnings of its own can hold, shown only
  # where it fails.
  { cmake -S . -B "$docs/build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON &&
    cmake --build "$docs/build" --target range_report expected_of; } \
    >"$docs/build.log" 2>&1 || {
    cat "$docs/build.log"
    fail "the docs' build failed (above)"
  }
  block=$(doc_block README.md Install)
  [ "$block" = "cmake --install build" ] ||
    fail "the README's install is not the one CI runs, cmake --install build: $block"
  (cd "$docs" && DESTDIR=$docs/stage bash -euo pipefail -c "$block" >/dev/null)
  "$docs/build/tests/expected_of" >"$work/expected_report.txt"
  bash .ci/docs --report="$work/expected_report.txt" \
    --rule="$docs/build/tests/expected_of" --build="$docs/build"
}

# ---- The rule's proofs and its cost -------------------------------------------
check_fuzzing() { bash tests/fuzz/run.sh 2000000; }
# The rebuild and test after a change, and the check of every 32-bit
# integer, as DEVELOPING.md gives them, on the release build; and every
# path the docs name in the release build.
check_exhaustive() {
  local command path
  for command in 'cmake --build --preset release && ctest --preset release' \
    'ctest --preset exhaustive'; do
    grep -qF -- "\`$command\`" <<<"$(tr -s ' \n' '  ' <DEVELOPING.md)" ||
      fail "DEVELOPING.md does not give \`$command\`"
    echo "ci: DEVELOPING.md's \`$command\`"
    shown bash -euo pipefail -c "$command"
  done
  grep -qE 'Test +#[0-9]+: verify_rule .* Passed' "$kept" ||
    fail "ctest --preset exhaustive did not run verify_rule"
  # Every path the docs name in the release build, which it must make.
  while read -r path; do
    [ -e "$path" ] || fail "the docs name $path, which the release build does not make"
  done < <(grep -ohE 'build-release/[A-Za-z0-9_./-]*[A-Za-z0-9_]' README.md \
    PACKAGING.md DEVELOPING.md man/range_report.1 | sort -u)
}
# The cost gate with COMPILER, against the base it must find.
check_cost() {
  RANGE_REPORT_COST_CXX=$1 python3 bench/cost.py --require-base
}
check_cost_rules() {
  PYTHONDONTWRITEBYTECODE=1 python3 -m unittest discover -s bench -p '*_test.py' -v
}

# ---- Builds whose checks differ in kind ---------------------------------------
check_reproducible() { bash .ci/reproducible; }
# A project that embeds this one, built and tested by ctest itself.
check_consumer() {
  unset CXXFLAGS CPPFLAGS LDFLAGS CMAKE_BUILD_TYPE
  ctest --build-and-test .ci/consumer "$work/consumer" \
    --build-generator "Unix Makefiles" \
    --build-options -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    --test-command ctest --no-tests=error --output-on-failure
}

# run_check CHECK: the check's function, with errexit in force: called
# plainly, never where its status is tested, so that its first failed
# command ends it.
run_check() {
  local whole=${1//[.-]/_} name=${1%%.*} argument=""
  whole=${whole//+/x}
  if declare -F "check_$whole" >/dev/null; then
    name=$whole
  else
    [[ $1 != *.* ]] || argument=${1#*.}
    name=${name//-/_}
    declare -F "check_$name" >/dev/null || usage_error "no check named $1"
  fi
  work=${CI_WORK:?CI_WORK names the folder the checks share}
  mkdir -p "$work"
  kept=$work/kept.$1.log
  cd "$here/.."
  "check_$name" ${argument:+"$argument"}
}
[ "${1-}" != --functions ] || return 0
usage_check "bash .ci/checks.sh CHECK" -- "$@"
[ $# -eq 1 ] || usage_error
run_check "$1"
