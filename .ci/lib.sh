# What the project's scripts share, sourced by each: how a script takes
# its options, the command runners, the check that nobody else can change
# a folder, and the step runner of .ci/checks.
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

# ---- Folders that nobody else can change -----------------------------
# safe_folder [--fixed-names] PATH: prints PATH resolved, the one path to
# use from then on, and succeeds when nobody but the caller and root can
# change what lies in it; otherwise prints why not, and fails. Every folder
# on the resolved path belongs to the caller or to root, and nobody else
# may write to it, but for a sticky folder of root's, as /tmp is: there no
# one else can rename or replace a name the caller or root made, but
# anyone can make a name first. Such a folder serves above PATH, where the
# name below it is already the caller's or root's, and as PATH itself
# only for fresh mktemp names: with --fixed-names, for a folder in which
# the caller uses names of its own choosing (a lock, a release's tree),
# it is refused.
safe_folder() {
  local fixed=false resolved dir me owner mode
  if [ "$1" = --fixed-names ]; then
    fixed=true
    shift
  fi
  if ! resolved=$(realpath -e -- "$1" 2>/dev/null) || [ ! -d "$resolved" ]; then
    echo "$1 is not a folder"
    return 1
  fi
  me=$(id -u) dir=$resolved
  while :; do
    read -r owner mode < <(stat -c '%u %a' -- "$dir")
    if [ "$owner" != "$me" ] && [ "$owner" != 0 ]; then
      echo "$dir belongs to user $(stat -c %U -- "$dir"), neither the caller" \
        "nor root"
      return 1
    fi
    # Writable by group or others: only root's sticky folder, and not
    # for fixed names.
    if ((8#$mode & 8#022)); then
      if ! ((8#$mode & 8#1000)) || [ "$owner" != 0 ]; then
        echo "$dir may be written by other users"
        return 1
      fi
      if $fixed && [ "$dir" = "$resolved" ]; then
        echo "$dir may be written by other users, who could make the" \
          "names used in it first"
        return 1
      fi
    fi
    [ "$dir" != / ] || break
    dir=${dir%/*}
    dir=${dir:-/}
  done
  echo "$resolved"
}

# ---- The docs' commands -------------------------------------------------
# doc_commands DOC TITLE: each command in backticks in DOC's list item
# whose bold title is TITLE ("- **TITLE**: ..."), to the next item, one a
# line, as CI runs them where the item says they run.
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
  told "$1 gives \`$2\`, which selects ${shown:-no test}, not $expected"
  return 1
}

# ---- Contained runs ----------------------------------------------------
# A command CI starts runs in a session and process group of its own,
# whatever is left of which is ended when it ends, or when CI is stopped.
#   ci_environment: what every leg's environment holds beside its PATH,
#     and system_path, the PATH of root's runs, as sudo's secure_path.
#   sandbox_of PATH: sets sandbox to bubblewrap's command for a sandbox
#     with a PID namespace that ends with its parent and only PATH and
#     ci_environment in its environment; options and a command follow.
#   sandbox_probe PATH: sandbox_of PATH, and succeeds where the host lets
#     bubblewrap make such a sandbox; otherwise empties sandbox, sets
#     sandbox_why to bubblewrap's reason and fails.
#   contained COMMAND...: runs COMMAND so, in the background, so that a
#     trapped signal stops the wait at once; fails with its status.
#   contained_signals HANDLER: on SIGTERM, SIGINT or SIGHUP, ends the
#     command running, then calls HANDLER NAME NUMBER.
ci_environment=(HOME=/tmp/home LC_ALL=C.UTF-8 TMPDIR=/tmp GIT_CONFIG_NOSYSTEM=1)
# shellcheck disable=SC2034 # the sourcing scripts'
system_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
sandbox=() sandbox_why="" contained_pid=""
sandbox_of() {
  local variable
  sandbox=(bwrap --die-with-parent --unshare-pid --clearenv --setenv PATH "$1")
  for variable in "${ci_environment[@]}"; do
    sandbox+=(--setenv "${variable%%=*}" "${variable#*=}")
  done
}
sandbox_probe() {
  sandbox_of "$1"
  if ! sandbox_why=$("${sandbox[@]}" --dev-bind / / --proc /proc \
    --tmpfs /tmp true 2>&1); then
    sandbox=()
    sandbox_why=${sandbox_why:-bwrap failed}
    return 1
  fi
}
contained_end() {
  [ -n "$contained_pid" ] || return 0
  local pid=$contained_pid waited=0
  contained_pid=""
  kill -TERM -- "-$pid" 2>/dev/null || [ $? -eq 1 ]
  while kill -0 -- "-$pid" 2>/dev/null && [ "$waited" -lt 20 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -KILL -- "-$pid" 2>/dev/null || [ $? -eq 1 ]
  # Reaped; how it ended, by the signal sent here, says nothing more.
  wait "$pid" 2>/dev/null || return 0
}
contained() {
  local status=0
  setsid "$@" &
  contained_pid=$!
  wait "$contained_pid" || status=$?
  kill -KILL -- "-$contained_pid" 2>/dev/null || [ $? -eq 1 ]
  contained_pid=""
  return "$status"
}
contained_signals() {
  # shellcheck disable=SC2064 # the handler's name, now
  trap "contained_end; $1 TERM 15" TERM
  # shellcheck disable=SC2064
  trap "contained_end; $1 INT 2" INT
  # shellcheck disable=SC2064
  trap "contained_end; $1 HUP 1" HUP
}

# ---- The step runner -------------------------------------------------
# Each step is a command run with errexit on, its standard input
# /dev/null, and its output in a log of its own; it prints one line: its
# name, how it ended and how long it took. A failed step's account comes
# on that line, or below it if it is longer than a line: what its command
# wrote to "$STEP_ACCOUNT" (told does),
# or, where it wrote nothing there, the distinct lines of its log that
# name an error or a failure; each account at most 20 lines, the rest
# counted and left in the log. After a step fails the others still run,
# but a step that needs one that did not pass does not run, and says so;
# with fail-fast, every step after the first failure is left out.
# steps_end's last line names every failed step, and it writes each to
# LOGS/leg.txt as "failed NAME".
#   steps_begin LOGS FAIL_FAST [LIST]   (LIST: true to print each step's
#                                        name and run nothing)
#   step NAME [--needs NAME...] -- COMMAND...
#   steps_end
# steps_names holds the name of each step so far, in order.

steps_logs="" steps_fail_fast=false steps_stopped=false steps_list=false
steps_count=0 steps_left_out=0
steps_failed=() steps_names=()
declare -A steps_state=()

steps_begin() {
  steps_logs=$1 steps_fail_fast=$2 steps_list=${3:-false}
}

# told LINE...: each LINE on standard error and, within a step, in its
# account.
told() {
  printf '%s\n' "$@" >&2
  if [ -n "${STEP_ACCOUNT-}" ]; then
    printf '%s\n' "$@" >>"$STEP_ACCOUNT"
  fi
}

# step_account LOG ACCOUNT: the account of a failed step, as shown.
step_account() {
  local lines
  if [ -s "$2" ]; then
    lines=$(awk '!seen[$0]++' "$2")
  else
    # Words a tool uses for what went wrong, but not in ctest's lines for
    # each test that passed, nor in its final tally.
    lines=$(grep -iE '(^|[^[:alnum:]_])(error|errors|failed|failure|fatal)([^[:alnum:]_]|$)' "$1" |
      grep -vE '^ *[0-9]+/[0-9]+ Test +#|tests failed out of|^The following tests FAILED:|^Errors while running CTest' |
      awk '!seen[$0]++' || [ $? -eq 1 ])
    [ -n "$lines" ] || lines="(no line of its log names an error: see ${1##*/})"
  fi
  local count
  count=$(wc -l <<<"$lines")
  head -n 20 <<<"$lines" | sed "s/^/    /"
  if [ "$count" -gt 20 ]; then
    echo "    ... $((count - 20)) lines more in ${1##*/}"
  fi
}

step() {
  local name=$1 needs=() need status=0 started=$SECONDS log account
  if $steps_list; then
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
  # An account of one line goes on the step's line, a longer one below it.
  local told_lines
  told_lines=$(step_account "$log" "$account")
  if [ "$(wc -l <<<"$told_lines")" -eq 1 ]; then
    printf 'ci: %-7s %s (status %d, %d s, %s): %s\n' failed "$name" "$status" \
      $((SECONDS - started)) "${log##*/}" "${told_lines#    }"
  else
    printf 'ci: %-7s %s (status %d, %d s), %s:\n%s\n' failed "$name" \
      "$status" $((SECONDS - started)) "${log##*/}" "$told_lines"
  fi
  if $steps_fail_fast; then
    steps_stopped=true
  fi
}

steps_end() {
  ! $steps_list || return 0
  if [ ${#steps_failed[@]} -eq 0 ]; then
    echo "ci: all $steps_count steps passed"
    return 0
  fi
  printf 'failed %s\n' "${steps_failed[@]}" >>"$steps_logs/leg.txt"
  if [ "$steps_left_out" -gt 0 ]; then
    echo "ci: stopped at the first failure: $steps_left_out steps left out"
  fi
  echo "ci: ${#steps_failed[@]} of $steps_count steps failed:" \
    "$(printf '%s; ' "${steps_failed[@]}" | sed 's/; $//')"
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
