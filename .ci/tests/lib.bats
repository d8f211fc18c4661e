#!/usr/bin/env bats
# CI's guards against its host: the rule for folders, the sandbox, and how
# .ci/run takes its environment, TMPDIR and signals. The cases that need
# another user's files, or a run of .ci/run, run as root, as CI does.

# shellcheck disable=SC2016,SC2154 # commands for the sandbox; lib.sh's variables
setup() {
  # shellcheck source=../lib.sh
  source "$BATS_TEST_DIRNAME/../lib.sh"
  top=$(cd "$BATS_TEST_DIRNAME/../.." && pwd)
  d=$BATS_TEST_TMPDIR
  chmod 700 "$d"
}
as_root() { [ "$(id -u)" -eq 0 ] || skip "needs root, to own files as another user"; }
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
  as_root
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

@test "the sandbox sees none of the caller's environment and the host read-only, but for what it binds" {
  sandbox_probe "$PATH" || skip "no sandbox on this host: $sandbox_why"
  mkdir "$d/bound"
  run env CI_PROBE=leaked OLDPWD=/caller "${sandbox[@]}" --bind "$d/bound" "$d/bound" \
    -- bash -c 'env; touch "$1/written" && ! touch /etc/range_report-ci-probe 2>/dev/null &&
      awk '\''$5 == "/" && $6 ~ /^ro/ { print "root read-only" }'\'' /proc/self/mountinfo' - "$d/bound"
  [ "$status" -eq 0 ]
  [ -e "$d/bound/written" ]
  [[ $output != *CI_PROBE* && $output != *OLDPWD=/caller* ]]
  [[ $output == *"HOME=/tmp/home"* && $output == *"TMPDIR=/tmp"* ]]
  [[ $output == *"root read-only"* ]]
}

@test "the sandbox ends with its parent, by SIGKILL too" {
  sandbox_probe "$PATH" || skip "no sandbox on this host: $sandbox_why"
  # Its output elsewhere, so that a sleep left running holds no pipe of
  # bats' open.
  bash -c '"$@" & wait' - "${sandbox[@]}" -- sleep 4321.5 >/dev/null 2>&1 &
  parent=$!
  for _ in $(seq 50); do pgrep -f 'sleep 4321.5' >/dev/null && break; sleep 0.1; done
  pgrep -f 'sleep 4321.5' >/dev/null
  kill -KILL "$parent"
  # Gone within ten seconds, however loaded the machine.
  for _ in $(seq 100); do pgrep -f 'sleep 4321.5' >/dev/null || break; sleep 0.1; done
  run pgrep -f 'sleep 4321.5'
  pkill -f 'sleep 4321.5' || [ $? -eq 1 ]
  [ "$status" -eq 1 ]
}

@test "where no namespace can be made, the probe fails with bubblewrap's reason" {
  command -v bwrap >/dev/null || skip "bwrap is not installed"
  c++ -std=c++17 -o "$d/no_namespaces" "$BATS_TEST_DIRNAME/../no_namespaces.cpp"
  run "$d/no_namespaces" bash -c 'source "$1" && sandbox_probe "$PATH"; echo "status $? why $sandbox_why"' - \
    "$BATS_TEST_DIRNAME/../lib.sh"
  [[ $output == *"status 1 why bwrap:"* ]]
}

# ci [COMMAND...] -- [CHECK]: COMMAND (env and its variables, say) running
# .ci/run on this checkout, for CHECK alone (default setup-script), within
# five minutes: a quick check and never CI's own tests, so that a guard
# that lets the run through makes no run of every check, nor one in
# another.
ci() {
  local prefix=()
  while [ "$1" != -- ]; do
    prefix+=("$1")
    shift
  done
  shift
  timeout 300 ${prefix[@]+"${prefix[@]}"} bash "$top/.ci/run" --this-release -- \
    -R "^${1:-setup-script}\$"
}

@test "without a sandbox, a TMPDIR the builds cannot take is refused at once, naming why" {
  as_root
  c++ -std=c++17 -o "$d/no_namespaces" "$BATS_TEST_DIRNAME/../no_namespaces.cpp"
  for name in "a:b" "é" "$(printf 'x%.0s' $(seq 250))"; do
    mkdir -m 700 "$d/$name"
    run ci env TMPDIR="$d/$name" "$d/no_namespaces" --
    [ "$status" -eq 1 ]
    [[ $output == *"ci: TMPDIR: "*"without a sandbox"* ]]
  done
}

@test "a TMPDIR that another user could change is refused" {
  as_root
  mkdir -m 700 "$d/theirs"
  chown nobody "$d/theirs"
  run ci env TMPDIR="$d/theirs" --
  [ "$status" -eq 1 ]
  [[ $output == *"ci: TMPDIR: $d/theirs belongs to user nobody"* ]]
}

@test "a leg gets none of the caller's variables, no bash the run starts reads BASH_ENV, and the checkout is read-only" {
  as_root
  printf 'echo "$$" >>"%s/read"\n' "$d" >"$d/bash_env"
  mkdir -m 700 "$d/logs"
  run ci env CI_PROBE=leaked BASH_ENV="$d/bash_env" ENV="$d/bash_env" \
    RANGE_REPORT_CI_LOGS="$d/logs" --
  [ "$status" -eq 0 ]
  # Read once, by the caller's own bash that starts the run, before the
  # run can unset it.
  [ "$(wc -l <"$d/read")" -eq 1 ]
  environment=$(cat "$d"/logs/*/*/environment)
  [[ $environment != *CI_PROBE* ]]
  [[ $environment == *"LC_ALL=C.UTF-8"* ]]
  # Where the host allows no sandbox, the run says so, and its copy is
  # its own to write.
  [[ $environment == *"checkout read-only"* || $output == *"ci: no sandbox here"* ]]
}

@test "SIGTERM, SIGINT and SIGHUP end the run and all it started, saying so, with status 128+n" {
  as_root
  for signal in TERM:143 INT:130 HUP:129; do
    # With job control, so that the run is started with SIGINT not
    # ignored, as a shell without it starts what it runs in the background.
    set -m
    # timeout passes the signal on to the run.
    timeout 300 bash "$top/.ci/run" --this-release -- -R '^build\.release$' >"$d/out" 2>&1 &
    run_pid=$!
    set +m
    for _ in $(seq 300); do grep -q 'Start' "$d/out" && break; sleep 0.1; done
    kill -s "${signal%:*}" "$run_pid"
    status=0
    wait "$run_pid" || status=$?
    [ "$status" -eq "${signal#*:}" ]
    grep -q "ci: stopped by SIG${signal%:*} before its verdict" "$d/out"
    sleep 1
    ! pgrep -f 'build-release' >/dev/null
  done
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
