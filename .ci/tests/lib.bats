#!/usr/bin/env bats
# CI's guards against its host, and the run's verdict: the rule for
# folders, and how .ci/run takes its environment, its folders and
# signals, and judges a leg. The cases that need another user's files, or
# a run of .ci/run, run as root, as CI does. Each looks only at what it
# started: its own folder, and the processes of its own run.

# shellcheck disable=SC2016 # commands for other shells
setup() {
  # shellcheck source=../lib.sh
  source "$BATS_TEST_DIRNAME/../lib.sh"
  top=$(cd "$BATS_TEST_DIRNAME/../.." && pwd)
  d=$BATS_TEST_TMPDIR
  chmod 700 "$d"
}
as_root() { [ "$(id -u)" -eq 0 ] || skip "needs root, to run CI"; }
# A sandbox's root has no capability to give a file to another user.
can_chown() {
  as_root
  touch "$d/.chown"
  chown nobody "$d/.chown" 2>/dev/null || skip "needs the capability to chown, which a sandbox drops"
}
# In a user's namespace, as a user's sandbox is, / belongs to no user
# mapped there, which the folder rule rightly refuses.
root_mapped() {
  [ "$(stat -c %u /)" -eq 0 ] || skip "/ belongs to no user mapped here"
}

@test "a path is resolved once, a trailing slash and all, and what is not yet made stays as given" {
  root_mapped
  mkdir "$d/parent"
  [ "$(resolved "$d/parent/newcache/")" = "$d/parent/newcache" ]
  [ "$(resolved "$d/parent//./newcache/..//")" = "$d/parent" ]
  ln -s parent "$d/link"
  [ "$(resolved "$d/link/")" = "$d/parent" ]
  run safe_folder "$d/parent/newcache/"
  [ "$status" -eq 1 ]
  [[ $output == *"is not a folder"* ]]
}

@test "safe_folder refuses a folder others may write to, and one below it, and takes a sticky one" {
  root_mapped
  mkdir -m 775 "$d/group"
  mkdir -m 700 "$d/group/below"
  run safe_folder "$d/group"
  [ "$status" -eq 1 ]
  [[ $output == *"$d/group may be written by other users"* ]]
  run safe_folder "$d/group/below"
  [ "$status" -eq 1 ]
  [[ $output == *"$d/group may be written by other users"* ]]
  mkdir -m 757 "$d/others"
  run safe_folder "$d/others"
  [ "$status" -eq 1 ]
  mkdir -m 700 "$d/mine"
  run safe_folder "$d/mine"
  [ "$status" -eq 0 ]
  [ "$output" = "$d/mine" ]
  mkdir -m 1777 "$d/sticky"
  run safe_folder "$d/sticky"
  [ "$status" -eq 0 ]
}

@test "safe_folder refuses another user's folder, and follows no link another user owns" {
  can_chown
  mkdir -m 700 "$d/theirs" "$d/mine"
  chown nobody "$d/theirs"
  run safe_folder "$d/theirs"
  [ "$status" -eq 1 ]
  [[ $output == *"belongs to user nobody"* ]]
  ln -s /etc "$d/to-etc"
  chown -h nobody "$d/to-etc"
  run safe_folder "$d/to-etc/"
  [ "$status" -eq 1 ]
  [[ $output == *"$d/to-etc is a link that user nobody owns"* ]]
  ln -s mine "$d/my-link"
  run safe_folder "$d/my-link"
  [ "$status" -eq 0 ]
  [ "$output" = "$d/mine" ]
}

# ci [COMMAND...] -- [CTEST_OPTION...]: COMMAND (env and its variables,
# say) running .ci/run --this-release on this checkout, or on CHECKOUT
# where set, for the quick check setup-script alone unless options are
# given, within five minutes, so that a guard that lets the run through
# makes no run of every check, nor one in another.
ci() {
  local prefix=()
  while [ "$1" != -- ]; do
    prefix+=("$1")
    shift
  done
  shift
  [ $# -gt 0 ] || set -- -R '^setup-script$'
  timeout 300 ${prefix[@]+"${prefix[@]}"} bash "${checkout:-$top}/.ci/run" --this-release -- "$@"
}
no_namespaces() {
  c++ -std=c++17 -o "$d/no_namespaces" "$BATS_TEST_DIRNAME/../no_namespaces.cpp"
}

@test "where no namespace can be made, the run says so; there a TMPDIR the builds cannot take is refused at its limits" {
  as_root
  no_namespaces
  long=$d/$(printf 'x%.0s' $(seq $((200 - ${#d} - 1))))
  mkdir -m 700 "$long" "$long"y "$d/a:b" "$d/é"
  for planted in "$long|0" "${long}y|1" "$d/a:b|1" "$d/é|1"; do
    run ci env TMPDIR="${planted%|*}" "$d/no_namespaces" --
    echo "$planted: $output"
    [ "$status" -eq "${planted#*|}" ]
    [[ $output == *"ci: no sandbox here"* ]]
    [ "$status" -eq 0 ] || [[ $output == *"ci: TMPDIR: "*"without a sandbox"* ]]
  done
}

@test "a TMPDIR that another user could change is refused" {
  can_chown
  mkdir -m 700 "$d/theirs"
  chown nobody "$d/theirs"
  run ci env TMPDIR="$d/theirs" --
  [ "$status" -eq 1 ]
  [[ $output == *"ci: TMPDIR: $d/theirs belongs to user nobody"* ]]
}

@test "a leg gets none of the caller's variables, no bash the run starts reads BASH_ENV, and logs go whole to a folder with a ; in its name" {
  as_root
  printf 'echo "$$" >>"%s/read"\n' "$d" >"$d/bash_env"
  mkdir -m 700 "$d/lo;gs"
  run ci env CI_PROBE=leaked BASH_ENV="$d/bash_env" ENV="$d/bash_env" \
    RANGE_REPORT_CI_LOGS="$d/lo;gs" --
  echo "$output"
  [ "$status" -eq 0 ]
  # Read once, by the caller's own bash that starts the run.
  [ "$(wc -l <"$d/read")" -eq 1 ]
  environment=$(cat "$d"/lo\;gs/range_report-ci.*/*/environment)
  [[ $environment != *CI_PROBE* ]]
  [[ $environment == *"LC_ALL=C.UTF-8"* ]]
  [ -s "$(echo "$d"/lo\;gs/range_report-ci.*/*/checks/setup-script.log)" ]
}

@test "a failed check fails ctest, the leg and the run, and the summary names it; a change uncommitted is what is checked" {
  as_root
  checkout=$d/checkout
  git clone --quiet --no-hardlinks "$top" "$checkout"
  git -C "$top" ls-files -z | (cd "$top" && tar --null -T - -cf -) | tar -xf - -C "$checkout"
  sed -i 's/^set -euo pipefail$/&\necho "planted: setup test fails"; exit 3/' "$checkout/tests/setup_test.sh"
  run ci --
  echo "$output"
  [ "$status" -eq 1 ]
  [[ $output == *"FAILED setup-script: "*"planted: setup test fails"* ]]
  [[ $output == *"failed (status 8)"* ]]
  [[ $output == *"ci: the checks failed"* ]]
}

@test "a leg that fails outside any check, as in its configure, fails the run" {
  as_root
  checkout=$d/checkout
  git clone --quiet --no-hardlinks "$top" "$checkout"
  git -C "$top" ls-files -z | (cd "$top" && tar --null -T - -cf -) | tar -xf - -C "$checkout"
  printf 'message(FATAL_ERROR "planted: CI cannot be configured")\n' >>"$checkout/.ci/CMakeLists.txt"
  run ci --
  echo "$output"
  [ "$status" -eq 1 ]
  [[ $output == *"planted: CI cannot be configured"* ]]
  [[ $output == *"failed (status 1)"* ]]
}

# descendants PID: PID and every process below it, as "pid start" lines.
descendants() {
  local pid=$1 child children
  echo "$pid $(cut -d' ' -f22 "/proc/$pid/stat" 2>/dev/null)"
  read -ra children <<<"$(cat /proc/"$pid"/task/*/children 2>/dev/null)"
  for child in ${children[@]+"${children[@]}"}; do descendants "$child"; done
}
# running PID START: whether PID is the process that started at START, and
# not a zombie.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  read -ra fields <<<"$stat"
  [ "${fields[0]}" != Z ] || return 1
  [ "${fields[19]}" = "$2" ]
}
@test "SIGTERM, SIGINT and SIGHUP end the run and all it started, saying so, with status 128+n" {
  as_root
  for signal in TERM:143 INT:130 HUP:129; do
    # With job control, so that the run is started with SIGINT not
    # ignored, as a shell without it starts what it runs in the background.
    set -m
    bash "$top/.ci/run" --this-release -- -R '^preset\.release$' >"$d/out" 2>&1 &
    run_pid=$!
    set +m
    for _ in $(seq 600); do grep -q 'checking Debian' "$d/out" && break; sleep 0.1; done
    sleep 2
    descendants "$run_pid" >"$d/started"
    kill -s "${signal%:*}" "$run_pid"
    status=0
    wait "$run_pid" || status=$?
    cat "$d/out"
    [ "$status" -eq "${signal#*:}" ]
    grep -q "ci: stopped by SIG${signal%:*} before its verdict" "$d/out"
    cat "$d/started"
    [ "$(wc -l <"$d/started")" -gt 3 ]
    # Each gone within ten seconds, however loaded the machine; a zombie
    # runs nothing.
    while read -r pid start; do
      for _ in $(seq 100); do
        running "$pid" "$start" || break
        sleep 0.1
      done
      ! running "$pid" "$start"
    done <"$d/started"
  done
}

@test "what a killed run left is removed by the next run; what a live run holds is named" {
  as_root
  mkdir -m 700 "$d/tmp"
  mkdir "$d/tmp/range_report-ci-scratch.ended" "$d/tmp/range_report-ci-scratch.live"
  echo "999999999 1" >"$d/tmp/range_report-ci-scratch.ended/run"
  echo "$$ $(cut -d' ' -f22 /proc/$$/stat)" >"$d/tmp/range_report-ci-scratch.live/run"
  run ci env TMPDIR="$d/tmp" --
  echo "$output"
  [ "$status" -eq 0 ]
  [[ $output == *"ci: removing what an ended run left: $d/tmp/range_report-ci-scratch.ended"* ]]
  [ ! -e "$d/tmp/range_report-ci-scratch.ended" ]
  [[ $output == *"left by a run that goes on, or by no run of CI's: $d/tmp/range_report-ci-scratch.live"* ]]
  [ -e "$d/tmp/range_report-ci-scratch.live" ]
}

@test "without /proc, the run refuses at once, in one line naming it" {
  command -v bwrap >/dev/null || skip "bwrap is not installed"
  bwrap --ro-bind / / --dev /dev --tmpfs /proc --tmpfs /tmp true 2>/dev/null ||
    skip "no sandbox on this host to hide /proc in"
  run bwrap --ro-bind / / --dev /dev --tmpfs /proc --tmpfs /tmp --ro-bind "$top" "$top" \
    bash "$top/.ci/run" --this-release
  [ "$status" -eq 1 ]
  [ "${#lines[@]}" -eq 1 ]
  [[ ${lines[0]} == "ci: /proc is not mounted"* ]]
}
