#!/usr/bin/env bats
# Each of CI's checkers rejecting a bad input for its reason, and passing
# the same input without the fault; and the links by which a check's
# failure reaches ctest: its function's first failed command, its
# command's arguments, and a test that did not run.

# shellcheck disable=SC2016 # commands for other shells
setup() {
  top=$(cd "$BATS_TEST_DIRNAME/../.." && pwd)
  d=$BATS_TEST_TMPDIR
  export CI_WORK=$d/work
}
# build CACHE COMMAND...: a build folder $d/build whose cache holds the
# lines CACHE ("NAME=VALUE" each) and whose compile_commands.json a
# compile of src/report.cpp for each COMMAND.
build() {
  local cache=$1 command entries=()
  shift
  rm -rf "$d/build" && mkdir -p "$d/build"
  printf 'CMAKE_HOME_DIRECTORY:INTERNAL=/p\n' >"$d/build/CMakeCache.txt"
  printf '%b\n' "$cache" | sed -E 's/=/:STRING=/' >>"$d/build/CMakeCache.txt"
  for command in "$@"; do
    entries+=("$(jq -n --arg command "$command" \
      '{file: "/p/src/report.cpp", command: $command, directory: "/p"}')")
  done
  printf '%s\n' "${entries[@]}" | jq -s . >"$d/build/compile_commands.json"
}

@test "flags: each promise of a build's cache that a compile breaks fails it, naming it" {
  good="c++ -DCI_USER_FLAG -Wall -Wextra -O3 -c src/report.cpp"
  build 'CMAKE_BUILD_TYPE=Release\nCMAKE_CXX_FLAGS=-DCI_USER_FLAG' "$good"
  run bash "$top/.ci/flags" "$d/build"
  [ "$status" -eq 0 ]
  for planted in \
    "Release||c++ -Wall -Wextra -O3 -c src/report.cpp|compiled without -DCI_USER_FLAG" \
    "Release||c++ -DCI_USER_FLAG -Wall -O3 -c src/report.cpp|compiled without -Wextra" \
    "Release||c++ -DCI_USER_FLAG -Wall -Wextra -O3 -O0 -c src/report.cpp|not optimised (-O0)" \
    "Release||c++ -DCI_USER_FLAG -Wall -Wextra -c src/report.cpp|not optimised (none)" \
    "Debug||c++ -DCI_USER_FLAG -Wall -Wextra -O2 -c src/report.cpp|optimised (-O2) in the Debug build" \
    "None||$good|gets -O3, none of the user's flags" \
    "Release|RANGE_REPORT_SANITIZE=ON|$good|compiled without -fsanitize=address,undefined" \
    "Release|RANGE_REPORT_ASSERTIONS=ON|$good|compiled without -D_GLIBCXX_ASSERTIONS" \
    "Release||$good -Werror|compiled with -Werror"; do
    IFS='|' read -r type cache command says <<<"$planted"
    build "CMAKE_BUILD_TYPE=$type\nCMAKE_CXX_FLAGS=-DCI_USER_FLAG${cache:+\n$cache}" "$command"
    run bash "$top/.ci/flags" "$d/build"
    echo "$planted: $output"
    [ "$status" -eq 1 ]
    [[ $output == *"$says"* ]]
  done
  build 'CMAKE_CONFIGURATION_TYPES=Debug;Release' \
    'c++ -DCMAKE_INTDIR=\"Debug\" -Wall -Wextra -c src/report.cpp' \
    'c++ -DCMAKE_INTDIR=\"Release\" -Wall -Wextra -c src/report.cpp'
  run bash "$top/.ci/flags" "$d/build"
  [ "$status" -eq 1 ]
  [[ $output == *"not optimised (none) in the Release build"* ]]
  build 'CMAKE_BUILD_TYPE=Release'
  run bash "$top/.ci/flags" "$d/build"
  [ "$status" -eq 1 ]
  [[ $output == *"compiles none of src/, tests/ and bench/"* ]]
}
@test "built: a build with a program beyond those given, or without one of them, fails" {
  mkdir -p "$d/build/tests" "$d/build/CMakeFiles"
  printf x >"$d/build/librange_report_report.a"
  install -m 755 /dev/null "$d/build/range_report"
  install -m 755 /dev/null "$d/build/CMakeFiles/ignored"
  run bash "$top/.ci/built" "$d/build" range_report librange_report_report.a
  [ "$status" -eq 0 ]
  install -m 755 /dev/null "$d/build/tests/report_test"
  run bash "$top/.ci/built" "$d/build" range_report librange_report_report.a
  [ "$status" -eq 1 ]
  [[ $output == *"tests/report_test, beyond what it should"* ]]
  run bash "$top/.ci/built" "$d/build" range_report tests/report_test librange_report_report.a other
  [ "$status" -eq 1 ]
  [[ $output == *"it did not build other"* ]]
}

@test "installed: an install with a file beyond the program and its man page fails" {
  mkdir -p "$d/stage/usr/bin" "$d/stage/usr/share/man/man1"
  echo program >"$d/stage/usr/bin/range_report"
  echo page >"$d/stage/usr/share/man/man1/range_report.1"
  run bash "$top/.ci/installed" "$d/stage"
  [ "$status" -eq 0 ]
  mkdir -p "$d/stage/usr/share/doc" && echo MIT >"$d/stage/usr/share/doc/LICENSE"
  run bash "$top/.ci/installed" "$d/stage"
  [ "$status" -eq 1 ]
  [[ $output == *"./usr/share/doc/LICENSE"* ]]
}

@test "reproducible: two installs one byte apart differ, naming the file" {
  mkdir -p "$d/one/usr/bin" "$d/two/usr/bin"
  printf 'ab' >"$d/one/usr/bin/range_report"
  printf 'ab' >"$d/two/usr/bin/range_report"
  run bash "$top/.ci/reproducible" --compare "$d/one" "$d/two"
  [ "$status" -eq 0 ]
  printf 'ac' >"$d/two/usr/bin/range_report"
  run bash "$top/.ci/reproducible" --compare "$d/one" "$d/two"
  [ "$status" -eq 1 ]
  [[ $output == *"usr/bin/range_report differs between the two builds"* ]]
}

@test "names: a global function in a library, a declaration and a macro outside the namespace each fail" {
  mkdir -p "$d/odd folder -x/range_report"
  header="$d/odd folder -x/range_report/h.h"
  printf 'namespace range_report {\nint f();\n}  // namespace range_report\n' >"$header"
  printf '#include "range_report/h.h"\nnamespace range_report { int f() { return 1; } }\n' >"$d/ok.cpp"
  c++ -c -I "$d/odd folder -x" -o "$d/ok.o" "$d/ok.cpp" && ar rc "$d/libok.a" "$d/ok.o"
  run bash "$top/.ci/consumer/names.sh" "$d/libok.a" -- "$header"
  [ "$status" -eq 0 ]
  printf 'int helper() { return 2; }\n' >"$d/bad.cpp"
  c++ -c -o "$d/bad.o" "$d/bad.cpp" && ar rc "$d/libbad.a" "$d/bad.o" "$d/ok.o"
  run bash "$top/.ci/consumer/names.sh" "$d/libbad.a" -- "$header"
  [ "$status" -eq 1 ]
  [[ $output == *"defined outside namespace range_report"*"helper()"* ]]
  printf '#define MAX 3\nint g();\nnamespace range_report {\nint f();\n}\n' >"$header"
  run bash "$top/.ci/consumer/names.sh" "$d/libok.a" -- "$header"
  [ "$status" -eq 1 ]
  [[ $output == *"macro MAX"* ]]
  [[ $output == *"declared outside the namespace: int g();"* ]]
}


@test "a check's first failed command fails it, and a check takes no argument beyond its name" {
  # Called plainly, as the script calls it: in a && list errexit is off.
  run bash -c 'source "$1" --functions
    check_planted() { false; echo "went on"; }
    run_check planted' - "$top/.ci/checks.sh"
  [ "$status" -eq 1 ]
  [[ $output != *"went on"* ]]
  run bash "$top/.ci/checks.sh" script-rules '||' echo passed
  [ "$status" -eq 2 ]
  [[ $output == *"usage: bash .ci/checks.sh CHECK"* ]]
  run bash "$top/.ci/checks.sh" no-such-check
  [ "$status" -eq 2 ]
  [[ $output == *"no check named no-such-check"* ]]
}

@test "a workflow preset with a test that skips, or one disabled, fails its check" {
  project=$d/project
  mkdir -p "$project/.ci" "$project/src"
  cp "$top/.ci/checks.sh" "$top/.ci/lib.sh" "$top/.ci/flags" "$project/.ci/"
  echo 'int main() { return 0; }' >"$project/src/main.cpp"
  cat >"$project/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(p CXX)
enable_testing()
add_executable(p src/main.cpp)
target_compile_options(p PRIVATE -Wall -Wextra)
add_test(NAME runs COMMAND p)
add_test(NAME skips COMMAND sh -c "exit ${CODE}")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77 DISABLED ${DISABLED})
PROJECT
  for planted in "0 OFF|0" "77 OFF|1" "0 ON|1"; do
    read -r code disabled <<<"${planted%|*}"
    jq -n --arg code "$code" --arg disabled "$disabled" '{version: 6,
      configurePresets: [{name: "p", binaryDir: "${sourceDir}/build-p", cacheVariables:
        {CMAKE_BUILD_TYPE: "Release", CMAKE_EXPORT_COMPILE_COMMANDS: "ON", CODE: $code,
         DISABLED: $disabled}}],
      buildPresets: [{name: "p", configurePreset: "p"}],
      testPresets: [{name: "p", configurePreset: "p", execution: {noTestsAction: "error"}}],
      workflowPresets: [{name: "p", steps: [{type: "configure", name: "p"},
        {type: "build", name: "p"}, {type: "test", name: "p"}]}]}' >"$project/CMakePresets.json"
    run bash "$project/.ci/checks.sh" preset.p
    echo "$planted: $output"
    [ "$status" -eq "${planted#*|}" ]
    [ "$status" -eq 0 ] || [[ $output == *"left tests out, skipped or disabled"* ]]
  done
}

@test "script rules: a reader that stops early, a script without pipefail, and a bats assertion in a && list each fail" {
  project=$d/rules
  mkdir -p "$project/.ci"
  cp "$top/.ci/checks.sh" "$top/.ci/lib.sh" "$project/.ci/"
  git -C "$project" init --quiet
  printf '#!/usr/bin/env bash\nset -euo pipefail\nls | sort\n' >"$project/good.sh"
  printf '@test "t" {\n  run true\n  [ "$status" -eq 0 ]\n}\n' >"$project/good.bats"
  git -C "$project" add -A
  run bash "$project/.ci/checks.sh" script-rules
  [ "$status" -eq 0 ]
  for planted in "early.sh;#!/usr/bin/env bash\nset -euo pipefail\nls |"" head -n 1;a pipe into a reader that stops early" \
    "loose.sh;#!/usr/bin/env bash\nset -eu\nls;no \"set -euo pipefail\"" \
    "list.bats;@test \"t\" {\n  run true\n  [ \"\$status\" -eq 1 ] && [[ \$output == x ]]\n};an assertion as the first part of a && list"; do
    IFS=';' read -r file text says <<<"$planted"
    printf '%b\n' "$text" >"$project/$file"
    git -C "$project" add "$file"
    run bash "$project/.ci/checks.sh" script-rules
    echo "$file: $output"
    [ "$status" -eq 1 ]
    [[ $output == *"$file: $says"* ]]
    git -C "$project" rm --quiet -f "$file"
  done
}

@test "the summary gives each failed check its first cause, in its tool's words, and a log" {
  mkdir -p "$d/logs"
  cat >"$d/logs/junit.xml" <<'REPORT'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="bookworm" tests="4" failures="2" hostname="host">
  <testcase name="build" status="fail"><failure message=""/><system-out>[1/2] Building
src/a.cpp:3:5: warning: unused variable ‘x’ [-Wunused-variable]
/p/tests/edge_cases.h:30: Failure
Value of: x
  Actual: 1

ci: the release workflow failed</system-out></testcase>
  <testcase name="warnings" status="fail"><failure message=""/><system-out>In function ‘f’:
src/a.cpp:3:5: error: unused variable ‘x’ [-Werror=unused-variable]
ci: a tool warned (above)</system-out></testcase>
  <testcase name="later" status="notrun"><skipped message="Fixture dependency failed"/><system-out/></testcase>
  <testcase name="fine" status="run"><system-out>all good</system-out></testcase>
</testsuite>
REPORT
  run python3 "$top/.ci/summary.py" "$d/logs" /shown
  [ "$status" -eq 0 ]
  summary=$(cat "$d/logs/summary.txt")
  echo "$summary"
  [[ $summary == *"FAILED build: /p/tests/edge_cases.h:30: Failure"*"Value of: x"*"Actual: 1"* ]]
  [[ $summary == *"FAILED warnings: src/a.cpp:3:5: error: unused variable ‘x’"* ]]
  [[ $summary == *"NOT RUN, for a check it needs, or disabled: later"* ]]
  [[ $summary != *fine* ]]
  [ "$(cat "$d/logs/checks/fine.log")" = "all good" ]
  grep -q 'message="src/a.cpp:3:5: error: unused variable' "$d/logs/junit.xml"
}

@test "every script takes -h and --help, printing its usage on standard output" {
  for script in .ci/run .ci/leg .ci/checks.sh .ci/flags .ci/docs .ci/built .ci/installed \
    .ci/reproducible .ci/setup tests/setup.sh bench/cost.py; do
    for option in -h --help; do
      interpreter=bash
      [[ $script != *.py ]] || interpreter=python3
      "$interpreter" "$top/$script" "$option" >"$d/out" 2>"$d/err"
      echo "$script $option: $(cat "$d/out" "$d/err")"
      [ ! -s "$d/err" ]
      grep -q '^usage: ' "$d/out"
    done
  done
}
