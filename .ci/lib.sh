# What the project's scripts share, sourced by each: how a script takes
# its options, the command runners, the check that a folder is the
# caller's alone, and the step runner of .ci/checks.
#   source .ci/lib.sh

# ---- Options ---------------------------------------------------------
# usage_check USAGE [KNOWN_OPTION...] -- "$@": -h and --help print USAGE
# on standard output and exit 0; any other argument that starts with "-"
# and is not a KNOWN_OPTION prints it on standard error and exits 2, before
# the script does anything else. A KNOWN_OPTION that ends with "=" takes
# its value in the same argument (--with=-Wall). After "--" nothing is an
# option. Run first in each script: it uses no command but bash's own.
usage_text=""
usage_check() {
  usage_text=$1
  shift
  local known=() argument option
  while [ "$1" != -- ]; do
    known+=("$1")
    shift
  done
  shift
  for argument in "$@"; do
    case "$argument" in
      --) return 0 ;;
      -h | --help)
        echo "usage: $usage_text"
        exit 0
        ;;
      -?*)
        for option in ${known[@]+"${known[@]}"}; do
          [ "$argument" != "$option" ] || continue 2
          [[ $option != *= || $argument != "$option"* ]] || continue 2
        done
        usage_error "unknown option $argument"
        ;;
    esac
  done
}
# usage_error [WHY]: WHY and the usage on standard error; exits 2.
usage_error() {
  if [ $# -gt 0 ]; then
    echo "$*" >&2
  fi
  echo "usage: $usage_text" >&2
  exit 2
}

# ---- Command runners -------------------------------------------------
# without_warnings COMMAND...: runs COMMAND, its output shown, and fails
# if it fails or if any tool it ran warned: a line with the word
# "warning", in any case, as a compiler, the linker, CMake, a sanitizer or
# libFuzzer prints one. Each warning is quoted again at the end, with the
# lines of a CMake warning's message, up to the blank line that ends it.
without_warnings() {
  local log status=0 warnings
  log=$(mktemp)
  "$@" 2>&1 | tee "$log" || status=$?
  warnings=$(awk '
    cmake && /^[[:space:]]*$/ { cmake = 0 }
    cmake { print; next }
    tolower($0) ~ /(^|[^[:alnum:]_])warning([^[:alnum:]_]|$)/ {
      print
      if ($0 ~ /CMake Warning/) cmake = 1
    }' "$log")
  rm -f "$log"
  [ "$status" -eq 0 ] || return "$status"
  if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings" "a tool warned during: $*" >&2
    return 1
  fi
}
# apt_update [--log=FILE] [PREFIX...]: apt-get update, through PREFIX
# (sudo) if given, failing on any list it cannot fetch; apt's output to
# FILE if given, its errors shown on standard error. apt waits for dpkg's
# lock itself (apt_waits, for every apt-get), but not for the package
# lists' lock: while another process holds that, this says so, once, and
# tries again every 5 s, for ten minutes at most. Fails with apt's status.
apt_waits=(-o DPkg::Lock::Timeout=600)
apt_update() {
  # apt's output goes to a descriptor, not a path: /dev/stdout is missing
  # where /proc is not mounted, as in a bare chroot.
  local out=1 tries=0 status errors=""
  if [[ ${1-} == --log=* ]]; then
    exec {out}>>"${1#--log=}"
    shift
  fi
  while :; do
    status=0
    { errors=$("$@" apt-get "${apt_waits[@]}" update --error-on=any 2>&1 \
      1>&3 3>&-) || status=$?; } 3>&"$out" || status=$?
    if [ "$status" -ne 0 ] && [[ $errors == *"Could not get lock"* ]] &&
      [ "$tries" -lt 120 ]; then
      if [ "$tries" -eq 0 ]; then
        echo "setup: waiting for another process to release apt's lock:" \
          "${errors%%$'\n'*}"
      fi
      tries=$((tries + 1))
      sleep 5
      continue
    fi
    [ -z "$errors" ] || printf '%s\n' "$errors" >&2
    [ "$out" -eq 1 ] || exec {out}>&-
    return "$status"
  done
}
# quietly COMMAND...: runs COMMAND with its output kept aside, shown, its
# last 40 lines, only if it fails; fails with its status.
quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || tail -n 40 "$log" >&2
  rm -f "$log"
  return "$status"
}

# tested NAME COMMAND...: runs COMMAND, which runs ctest. Under CI
# (CI_RESULTS set), each GoogleTest test writes its results under
# CI_RESULTS/NAME, for .ci/tests_ran, and when tests fail the step's
# account says how many, each told once by the step tests.
tested() {
  local name=$1 status=0 output
  shift
  [ -n "${CI_RESULTS-}" ] || {
    "$@"
    return
  }
  output=$(mktemp)
  GTEST_OUTPUT="json:$CI_RESULTS/$name/" "$@" 2>&1 | tee "$output" ||
    status=$?
  if [ "$status" -ne 0 ] && [ -n "${STEP_ACCOUNT-}" ]; then
    sed -n -E 's/.* ([0-9]+) tests failed out of ([0-9]+)$/\1 of \2 tests failed, each told once by the step tests/p' \
      "$output" >>"$STEP_ACCOUNT"
  fi
  rm -f "$output"
  return "$status"
}

# ---- Folders of the caller's alone -------------------------------------
# unsafe_folder [--above] DIR: prints why DIR, or a folder above it, could
# be changed by another user than the caller and root, and fails; prints
# nothing where it cannot. DIR itself must be no symbolic link and the
# caller's (with --above, it is checked as the folders above it are);
# each folder above it the caller's or root's, and writable by others
# only where it is sticky, as /tmp is, so that no one else can rename or
# replace what lies in it.
unsafe_folder() {
  local above=false dir me owner mode
  if [ "$1" = --above ]; then
    above=true
    shift
  fi
  dir=$1 me=$(id -u)
  [ ! -L "$dir" ] || {
    echo "$dir is a symbolic link"
    return 1
  }
  [ -d "$dir" ] || {
    echo "$dir is not a folder"
    return 1
  }
  dir=$(realpath "$dir")
  $above || [ "$(stat -c %u "$dir")" = "$me" ] || {
    echo "$dir belongs to user $(stat -c %U "$dir"), not to $(id -un)"
    return 1
  }
  while :; do
    read -r owner mode < <(stat -c '%u %a' "$dir")
    if [ "$owner" != "$me" ] && [ "$owner" != 0 ]; then
      echo "$dir belongs to user $(stat -c %U "$dir")"
      return 1
    fi
    # Writable by group or others, and not sticky.
    if ((8#$mode & 8#022)) && ! ((8#$mode & 8#1000)); then
      echo "$dir may be written by other users, and is not sticky"
      return 1
    fi
    [ "$dir" != / ] || return 0
    dir=$(dirname "$dir")
  done
}

# ---- The step runner -------------------------------------------------
# Each step is a command run with errexit on, its standard input
# /dev/null, and its output in a log of its own; it prints one line: its
# name, how it ended and how long it took, and, if it failed, its account:
# what it wrote to "$STEP_ACCOUNT", in one line. After a step fails the
# others still run, but a step that needs one that did not pass does not
# run, and says so; with fail-fast, every step after the first failure is
# left out. steps_end shows each failed step that gave no account with
# the end of its log (but for the lines of what went well), and the last
# line names every failed step.
#   steps_begin LOGS FAIL_FAST [SHOWN]   (LOGS: the folder the logs go
#                                         to; SHOWN: that folder as the
#                                         reader sees it)
#   step NAME [--needs NAME...] -- COMMAND...
#   steps_end
# steps_names holds the name of each step so far, in order.
# With STEPS_LIST_ONLY=true, step prints each step's name and runs nothing.

steps_logs="" steps_shown="" steps_fail_fast=false steps_stopped=false
steps_count=0 steps_left_out=0
steps_failed=() steps_names=()
declare -A steps_state=() steps_log_of=() steps_account_of=()

steps_begin() {
  steps_logs=$1 steps_fail_fast=$2 steps_shown=${3:-$1}
}

step() {
  local name=$1 needs=() need status=0 started=$SECONDS log account
  if [ "${STEPS_LIST_ONLY-}" = true ]; then
    echo "$name"
    return 0
  fi
  shift
  if [ "${1-}" = --needs ]; then
    shift
    while [ "$1" != -- ]; do
      needs+=("$1")
      shift
    done
  fi
  [ "${1-}" = -- ] || {
    echo "steps: step $name: expected -- before its command" >&2
    exit 2
  }
  shift
  [ -z "${steps_state[$name]-}" ] || {
    echo "steps: a second step named $name" >&2
    exit 2
  }
  steps_names+=("$name")
  steps_count=$((steps_count + 1))
  if $steps_stopped; then
    steps_state[$name]="was left out"
    steps_left_out=$((steps_left_out + 1))
    return 0
  fi
  for need in ${needs[@]+"${needs[@]}"}; do
    [ -n "${steps_state[$need]-}" ] || {
      echo "steps: step $name needs $need, which comes later or is no step" >&2
      exit 2
    }
    if [ "${steps_state[$need]}" != passed ]; then
      steps_state[$name]="did not run"
      printf 'ci: %-7s %s: needs %s, which %s\n' "not run" "$name" "$need" \
        "${steps_state[$need]}"
      return 0
    fi
  done
  log=$(printf '%s/%02d-%s.log' "$steps_logs" "$steps_count" "$name")
  account=$log.account
  steps_log_of[$name]=$log
  # In the background, so that errexit holds in the command: a subshell
  # run where its status is tested, as with ||, would ignore it.
  (
    set -e
    export STEP_ACCOUNT=$account
    "$@"
  ) </dev/null >"$log" 2>&1 &
  wait $! || status=$?
  if [ "$status" -eq 0 ]; then
    steps_state[$name]=passed
    printf 'ci: %-7s %s (%d s)\n' passed "$name" $((SECONDS - started))
    return 0
  fi
  steps_state[$name]=failed
  steps_failed+=("$name")
  steps_account_of[$name]=""
  if [ -s "$account" ]; then
    steps_account_of[$name]=$(paste -sd' ' "$account")
  fi
  printf 'ci: %-7s %s (status %d, %d s)%s\n' failed "$name" "$status" \
    $((SECONDS - started)) "${steps_account_of[$name]:+: ${steps_account_of[$name]}}"
  if $steps_fail_fast; then
    steps_stopped=true
  fi
}

steps_end() {
  [ "${STEPS_LIST_ONLY-}" != true ] || return 0
  if [ ${#steps_failed[@]} -eq 0 ]; then
    echo "ci: all $steps_count steps passed; their logs are in $steps_shown"
    return 0
  fi
  local name log
  for name in "${steps_failed[@]}"; do
    [ -z "${steps_account_of[$name]}" ] || continue
    log=${steps_log_of[$name]}
    echo "ci: ---- $name failed; the end of ${log##*/}:"
    # The log whole is there to read; shown here is its end without the
    # lines of what went well (ctest's for each test started and passed,
    # ninja's for each target), so that the failure is among them.
    grep -vE '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$|^\[[0-9]+/[0-9]+\] ' \
      "$log" | tail -n 20 || [ $? -eq 1 ]
  done
  if [ "$steps_left_out" -gt 0 ]; then
    echo "ci: stopped at the first failure: $steps_left_out steps left out"
  fi
  echo "ci: ${#steps_failed[@]} of $steps_count steps failed:" \
    "$(printf '%s; ' "${steps_failed[@]}" | sed 's/; $//')" \
    "(logs in $steps_shown)"
  return 1
}

# ---- Checkers and the steps that run them --------------------------------
# checker_ran NAME: a checker says that CI ran it for real, in the file
# CI_CHECKERS_RAN names, so that .ci/checks can tell a checker that its
# controls prove but no step runs. Its controls run with that unset.
checker_ran() {
  if [ -n "${CI_CHECKERS_RAN-}" ]; then
    echo "$1" >>"$CI_CHECKERS_RAN"
  fi
}
