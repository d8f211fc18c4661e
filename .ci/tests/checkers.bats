#!/usr/bin/env bats
# Each of CI's checkers rejecting a bad input for its reason, and passing
# the same input without the fault.

# shellcheck disable=SC2016 # commands for other shells
setup() {
  top=$(cd "$BATS_TEST_DIRNAME/../.." && pwd)
  d=$BATS_TEST_TMPDIR
  export CI_WORK=$d/work
}
# commands FILE COMMAND...: a compile_commands.json in $d/FILE, one compile
# of src/report.cpp a COMMAND.
commands() {
  local file=$1 command entries=()
  shift
  for command in "$@"; do
    entries+=("$(jq -n --arg file "$top/src/report.cpp" --arg command "$command" \
      '{file: $file, command: $command, directory: "/"}')")
  done
  mkdir -p "$d/$file"
  printf '%s\n' "${entries[@]}" | jq -s . >"$d/$file/compile_commands.json"
}

@test "compiles: a missing flag, a flag that must be absent, the wrong -O level and no compile each fail" {
  commands good "c++ -Wall -O1 -O3 -c src/report.cpp"
  run bash "$top/.ci/compiles" --level=-O3 --with=-Wall --without=-Werror "$d/good"
  [ "$status" -eq 0 ]
  run bash "$top/.ci/compiles" --with=-Wextra "$d/good"
  [ "$status" -eq 1 ] && [[ $output == *"src/report.cpp is compiled without -Wextra"* ]]
  run bash "$top/.ci/compiles" --without=-Wall "$d/good"
  [ "$status" -eq 1 ] && [[ $output == *"src/report.cpp is compiled with -Wall"* ]]
  commands o0 "c++ -Wall -c src/report.cpp"
  run bash "$top/.ci/compiles" --level=-O1 "$d/o0"
  [ "$status" -eq 1 ] && [[ $output == *"compiled at -O0, not -O1"* ]]
  commands configs "c++ -DCMAKE_INTDIR=\\\"Debug\\\" -c src/report.cpp" \
    "c++ -DCMAKE_INTDIR=\\\"Release\\\" -O3 -c src/report.cpp"
  run bash "$top/.ci/compiles" --level=-O0 --config=Debug "$d/configs"
  [ "$status" -eq 0 ]
  run bash "$top/.ci/compiles" --level=-O0 --config=Release "$d/configs"
  [ "$status" -eq 1 ] && [[ $output == *"compiled at -O3, not -O0"* ]]
  mkdir "$d/none" && echo '[]' >"$d/none/compile_commands.json"
  run bash "$top/.ci/compiles" "$d/none"
  [ "$status" -eq 1 ] && [[ $output == *"compiles none of src/, tests/ and bench/"* ]]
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
  [ "$status" -eq 1 ] && [[ $output == *"tests/report_test, beyond what it should"* ]]
  run bash "$top/.ci/built" "$d/build" range_report tests/report_test librange_report_report.a other
  [ "$status" -eq 1 ] && [[ $output == *"it did not build other"* ]]
}

@test "installed: an install with a file beyond the program and its man page fails" {
  mkdir -p "$d/stage/usr/bin" "$d/stage/usr/share/man/man1"
  echo program >"$d/stage/usr/bin/range_report"
  echo page >"$d/stage/usr/share/man/man1/range_report.1"
  run bash "$top/.ci/installed" "$d/stage"
  [ "$status" -eq 0 ]
  mkdir -p "$d/stage/usr/share/doc" && echo MIT >"$d/stage/usr/share/doc/LICENSE"
  run bash "$top/.ci/installed" "$d/stage"
  [ "$status" -eq 1 ] && [[ $output == *"./usr/share/doc/LICENSE"* ]]
}

@test "reproducible: two installs one byte apart differ, naming the file" {
  mkdir -p "$d/one/usr/bin" "$d/two/usr/bin"
  printf 'ab' >"$d/one/usr/bin/range_report"
  printf 'ab' >"$d/two/usr/bin/range_report"
  run bash "$top/.ci/reproducible" --compare "$d/one" "$d/two"
  [ "$status" -eq 0 ]
  printf 'ac' >"$d/two/usr/bin/range_report"
  run bash "$top/.ci/reproducible" --compare "$d/one" "$d/two"
  [ "$status" -eq 1 ] && [[ $output == *"usr/bin/range_report differs between the two builds"* ]]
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
  [ "$status" -eq 1 ] && [[ $output == *"defined outside namespace range_report"*"helper()"* ]]
  printf '#define MAX 3\nint g();\nnamespace range_report {\nint f();\n}\n' >"$header"
  run bash "$top/.ci/consumer/names.sh" "$d/libok.a" -- "$header"
  [ "$status" -eq 1 ] && [[ $output == *"macro MAX"* ]] && [[ $output == *"declared outside the namespace: int g();"* ]]
}

@test "without_warnings: a compiler's warning and CMake's fail, each told again at the end, with CMake's message" {
  source "$top/.ci/lib.sh"
  run without_warnings printf 'a.cpp:1:5: warning: unused [-Wunused]\nok\n'
  [ "$status" -eq 1 ]
  [[ ${lines[-2]} == "a.cpp:1:5: warning: unused [-Wunused]" ]]
  run without_warnings printf 'CMake Warning at tests/CMakeLists.txt:3 (message):\n  the reason itself\n\n-- Done\n'
  [ "$status" -eq 1 ]
  [[ ${lines[-2]} == *"the reason itself"* ]]
  run without_warnings bash -c 'echo fine; exit 3'
  [ "$status" -eq 3 ]
  run without_warnings printf 'all fine\n'
  [ "$status" -eq 0 ]
}

@test "stage: the copy holds the staged and unstaged changes, not the untracked file, and matches the working tree" {
  repo="$d/a 'quoted' -folder"
  git init -q "$repo"
  git -C "$repo" -c user.name=t -c user.email=t@t commit -q --allow-empty -m first
  printf 'one\n' >"$repo/staged" && printf 'two\n' >"$repo/unstaged"
  git -C "$repo" add staged unstaged
  git -C "$repo" -c user.name=t -c user.email=t@t commit -q -m files
  printf 'one changed\n' >"$repo/staged" && git -C "$repo" add staged
  printf 'two changed\n' >"$repo/unstaged"
  printf 'left\n' >"$repo/untracked"
  run bash "$top/.ci/stage" "$repo" "$d/out"
  [ "$status" -eq 0 ]
  [ "$(cat "$d/out/range report/staged")" = "one changed" ]
  [ "$(cat "$d/out/the link/unstaged")" = "two changed" ]
  [ ! -e "$d/out/range report/untracked" ]
  [[ $output == *"applied the uncommitted changes to: staged unstaged"* ]]
  [[ $output == *"left out, untracked: untracked"* ]]
}

@test "what a check tells: a failed test's account and a warning once across checks, named in a line by the others, without the lines that say a step went well" {
  source "$top/.ci/checks.sh"
  printf '%s\n' '-- Configuring done' '[3/35] Building CXX object src/report.cpp.o' \
    'src/report.cpp:16:5: warning: unused function [-Wunused-function]' \
    '   16 | int planted() { return 1; }' \
    '    Start 1: Rule.Edge' \
    '1/2 Test #1: Rule.Edge ........***Failed    0.01 sec' \
    'edge_cases.h:30: input 73 gave "65", expected "66"' \
    '    Start 2: Rule.Other' \
    '2/2 Test #2: Rule.Other .......   Passed    0.01 sec' \
    '50% tests passed, 1 tests failed out of 2' \
    'src/report.cpp:16:5: warning: unused function [-Wunused-function]' \
    'a tool warned during: cmake --workflow --preset release' >"$d/log"
  run told build.release "$d/log"
  [[ $output == *'input 73 gave "65"'* ]]
  [ "$(grep -c 'warning: unused function' <<<"$output")" -eq 1 ]
  [[ ${lines[-2]} == *'warning: unused function'* && ${lines[-1]} == 'a tool warned during: '* ]]
  [[ $output != *'Configuring done'* && $output != *'[3/35]'* && $output != *'Rule.Other'* && $output != *'Start 1'* ]]
  run told build.debug "$d/log"
  [[ $output != *'input 73 gave "65"'* && $output != *'int planted()'* ]]
  [[ $output == *"Rule.Edge: its account is under build.release, which failed it first"* ]]
  [[ $output == *"(a warning told under build.release: src/report.cpp:16:5: warning: unused function"* ]]
  [[ $output == *"50% tests passed"* ]]
}

@test "what a check tells is whole up to 200 lines, else its last 200 and where the rest is" {
  source "$top/.ci/checks.sh"
  seq 3 >"$d/short"
  run told short "$d/short"
  [ "$output" = "$(seq 3)" ]
  seq 250 >"$d/long"
  run told long "$d/long"
  [ "${lines[0]}" = "ci: the first 50 lines of what this check tells are left out; all it printed is in $d/long" ]
  [ "${lines[1]}" = 51 ] && [ "${lines[-1]}" = 250 ] && [ "${#lines[@]}" -eq 201 ]
}
