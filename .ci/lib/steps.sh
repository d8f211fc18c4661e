# The step runner of .ci/checks, sourced by it. Each step is a command run
# with its output in a log of its own, and prints one line: its name, how
# it ended and how long it took. After a step fails the others still run,
# but a step that needs a failed one (or one that did not run) says so and
# does not run; with fail-fast, every step after the first failure is left
# out. steps_end lists every failed step by name, each with the end of its
# log (but for the lines of what went well), and fails if any did.
#   source .ci/lib/steps.sh
#   steps_begin LOGS SHOWN FAIL_FAST   (LOGS: the folder the logs go to;
#                                       SHOWN: that folder as the reader
#                                       sees it; FAIL_FAST: true or false)
#   step NAME [--needs NAME...] -- COMMAND...
#   steps_end

steps_logs="" steps_shown="" steps_fail_fast=false steps_stopped=false
steps_count=0 steps_left_out=0
steps_failed=()
declare -A steps_state=() steps_log_of=()

steps_begin() {
  steps_logs=$1 steps_shown=$2 steps_fail_fast=$3
  mkdir -p "$steps_logs"
  : >"$steps_logs/failed.txt"
}

# step NAME [--needs NAME...] -- COMMAND...: runs COMMAND as a step. The
# command runs in a process of its own, with errexit on whatever called
# it, its standard input /dev/null, and its output in the step's log.
step() {
  local name=$1 needs=() need status=0 started=$SECONDS log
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
  steps_count=$((steps_count + 1))
  if $steps_stopped; then
    steps_state[$name]="left out"
    steps_left_out=$((steps_left_out + 1))
    return 0
  fi
  for need in ${needs[@]+"${needs[@]}"}; do
    [ -n "${steps_state[$need]-}" ] || {
      echo "steps: step $name needs $need, which comes later or is no step" >&2
      exit 2
    }
    if [ "${steps_state[$need]}" != passed ]; then
      steps_state[$name]="not run"
      printf 'ci: %-7s %s: needs %s, which %s\n' "not run" "$name" "$need" \
        "${steps_state[$need]/#not run/did not run}"
      return 0
    fi
  done
  log=$(printf '%s/%02d-%s.log' "$steps_logs" "$steps_count" "${name// /_}")
  steps_log_of[$name]=$log
  # In the background, so that errexit holds in the command: run where its
  # status is tested, as with ||, a subshell would ignore it.
  (
    set -e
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
  echo "$name" >>"$steps_logs/failed.txt"
  printf 'ci: %-7s %s (status %d, %d s)\n' failed "$name" "$status" \
    $((SECONDS - started))
  if $steps_fail_fast; then
    steps_stopped=true
  fi
}

steps_end() {
  if [ ${#steps_failed[@]} -eq 0 ]; then
    echo "ci: all $steps_count steps passed; their logs are in $steps_shown"
    return 0
  fi
  local name log
  for name in "${steps_failed[@]}"; do
    log=${steps_log_of[$name]}
    echo "ci: ---- $name failed; the end of $steps_shown/${log##*/}:"
    # The log whole is there to read; shown here is its end without the
    # lines of what went well (ctest's for each test started and passed,
    # ninja's for each target), so that the failure is among them.
    grep -vE '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$|^\[[0-9]+/[0-9]+\] ' \
      "$log" | tail -n 40 || [ $? -eq 1 ]
  done
  if [ "$steps_left_out" -gt 0 ]; then
    echo "ci: stopped at the first failure: $steps_left_out steps left out"
  fi
  echo "ci: ${#steps_failed[@]} of $steps_count steps failed:" \
    "$(printf '%s; ' "${steps_failed[@]}" | sed 's/; $//')" \
    "(logs in $steps_shown)"
  return 1
}
