# What the project's scripts share, sourced by each: how a script takes
# its options, apt's update, the command runners, the rule for folders
# that nobody else can change, and the sandbox. Its functions are tested
# by .ci/tests/lib.bats.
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

# ---- apt ---------------------------------------------------------------
# apt_update [PREFIX...]: apt-get update, through PREFIX (sudo) if given,
# failing on any list it cannot fetch, its errors on standard error. apt
# waits for dpkg's lock itself (apt_waits, for every apt-get), but not for
# the package lists' lock: while another process holds that, this says
# whose it is, as apt names it, and how long it has waited, once a minute,
# and tries again every 5 s, for ten minutes at most. Fails with apt's
# status.
apt_waits=(-o DPkg::Lock::Timeout=600)
apt_update() {
  local tries=0 status errors=""
  while :; do
    status=0
    # apt's output to the caller's standard output through descriptor 3,
    # its errors kept: no /dev/stdout, which a chroot without /proc lacks.
    { errors=$("$@" apt-get "${apt_waits[@]}" update --error-on=any 2>&1 \
      1>&3 3>&-) || status=$?; } 3>&1
    if [ "$status" -ne 0 ] && [[ $errors == *"Could not get lock"* ]] &&
      [ "$tries" -lt 120 ]; then
      if [ $((tries % 12)) -eq 0 ]; then
        echo "setup: waited $((tries * 5)) s of at most 600 for another" \
          "process to release apt's lock: ${errors%%$'\n'*}"
      fi
      tries=$((tries + 1))
      sleep 5
      continue
    fi
    [ -z "$errors" ] || printf '%s\n' "$errors" >&2
    return "$status"
  done
}

# ---- Command runners -------------------------------------------------
# without_warnings COMMAND...: runs COMMAND, its output shown, and fails
# if it fails or if any tool it ran warned: a line with the word
# "warning", in any case, as a compiler, the linker, CMake, a sanitizer or
# libFuzzer prints one. Each warning is quoted again at the end, with the
# lines of a CMake warning's message, up to the blank line that ends it,
# so that the end of the output gives the reason.
without_warnings() {
  local log status warnings
  log=$(mktemp)
  # The command's status through a file, so that it holds with or without
  # the caller's pipefail.
  {
    status=0
    "$@" 2>&1 || status=$?
    echo "$status" >"$log.status"
  } | tee "$log"
  status=$(cat "$log.status")
  rm -f "$log.status"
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

# ---- Folders that nobody else can change -----------------------------
# resolved PATH: PATH with every link followed, and ".", ".." and repeated
# or trailing slashes resolved, one step at a time, so that no link that
# another user owns is followed (that user could point it elsewhere at any
# time). What does not exist yet is kept as given. Prints the path, or
# why not, and fails.
resolved() {
  local rest=$1 done="" part target owner me hops=0
  me=$(id -u)
  [[ $rest == /* ]] || rest=$PWD/$rest
  while [ -n "$rest" ]; do
    rest=${rest#/}
    part=${rest%%/*}
    if [[ $rest == */* ]]; then rest=${rest#*/}; else rest=""; fi
    case "$part" in
      "" | .) continue ;;
      ..)
        done=${done%/*}
        continue
        ;;
    esac
    if [ -L "$done/$part" ]; then
      owner=$(stat -c %u -- "$done/$part")
      if [ "$owner" != "$me" ] && [ "$owner" != 0 ]; then
        echo "$done/$part is a link that user $(stat -c %U -- "$done/$part")" \
          "owns, neither the caller nor root"
        return 1
      fi
      hops=$((hops + 1))
      if [ "$hops" -gt 40 ]; then
        echo "$1 has too many levels of links"
        return 1
      fi
      target=$(readlink -- "$done/$part")
      [[ $target != /* ]] || done=""
      rest=$target${rest:+/$rest}
    else
      done=$done/$part
    fi
  done
  echo "${done:-/}"
}
# safe_folder PATH: prints PATH resolved, the one path to use from then on,
# and succeeds when nobody but the caller and root can change what lies in
# it; otherwise prints why not, and fails. Every folder on the resolved
# path belongs to the caller or to root, and nobody else may write to it,
# but for a sticky folder, as /tmp is: there no one else can rename or
# replace a name the caller or root made, and the caller makes only fresh
# mktemp names in it.
safe_folder() {
  local path dir me owner mode
  path=$(resolved "$1") || {
    echo "$path"
    return 1
  }
  if [ ! -d "$path" ]; then
    echo "$1 is not a folder"
    return 1
  fi
  me=$(id -u) dir=$path
  while :; do
    # A here-string, not a process substitution: no /dev/fd needed.
    read -r owner mode <<<"$(stat -c '%u %a' -- "$dir")"
    if [ "$owner" != "$me" ] && [ "$owner" != 0 ]; then
      echo "$dir belongs to user $(stat -c %U -- "$dir"), neither the caller" \
        "nor root"
      return 1
    fi
    # The owner, the caller or root, is known here; a folder others may
    # write to is safe only if sticky.
    if ((8#$mode & 8#022)) && ! ((8#$mode & 8#1000)); then
      echo "$dir may be written by other users"
      return 1
    fi
    [ "$dir" != / ] || break
    dir=${dir%/*}
    dir=${dir:-/}
  done
  echo "$path"
}

# ---- The sandbox and contained runs -------------------------------------
# ci_environment: what every leg's environment holds beside its PATH;
# system_path: the PATH of root's runs, as sudo's secure_path.
ci_environment=(HOME=/tmp/home LC_ALL=C.UTF-8 TMPDIR=/tmp GIT_CONFIG_NOSYSTEM=1)
# shellcheck disable=SC2034 # the sourcing scripts'
system_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# sandbox_of PATH [ROOT]: sets sandbox to bubblewrap's command for a
# sandbox in which ROOT (default: the host's /) is read-only, with a private /tmp, /dev and /proc, a PID
# namespace that ends when its parent does, SIGKILL included, and only
# PATH and ci_environment in its environment; options that bind what it
# may write, and a command, follow.
sandbox=() sandbox_why=""
sandbox_of() {
  local variable
  sandbox=(bwrap --die-with-parent --unshare-pid --clearenv --setenv PATH "$1")
  for variable in "${ci_environment[@]}"; do
    sandbox+=(--setenv "${variable%%=*}" "${variable#*=}")
  done
  sandbox+=(--ro-bind "${2:-/}" / --dev /dev --proc /proc --perms 1777
    --tmpfs /tmp)
}
# sandbox_probe PATH: sandbox_of PATH, and succeeds where the host lets
# bubblewrap make such a sandbox; otherwise empties sandbox, sets
# sandbox_why to bubblewrap's reason and fails.
sandbox_probe() {
  sandbox_of "$1"
  if ! command -v bwrap >/dev/null; then
    sandbox=()
    sandbox_why="bwrap is not installed; .ci/setup installs it"
    return 1
  fi
  if ! sandbox_why=$("${sandbox[@]}" true 2>&1); then
    sandbox=()
    sandbox_why=${sandbox_why:-bwrap failed}
    return 1
  fi
}
# contained COMMAND...: runs COMMAND in a session and process group of its
# own, in the background, so that a trapped signal stops the wait at once;
# whatever is left of the group is ended when it ends. Fails with its
# status. contained_end ends the group now.
contained_pid=""
contained() {
  local status=0
  setsid "$@" &
  contained_pid=$!
  wait "$contained_pid" || status=$?
  kill -KILL -- "-$contained_pid" 2>/dev/null || [ $? -eq 1 ]
  contained_pid=""
  return "$status"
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
  wait "$pid" 2>/dev/null || return 0
}
# contained_signals HANDLER: on SIGTERM, SIGINT or SIGHUP, ends the
# command running, then calls HANDLER NAME NUMBER.
contained_signals() {
  # shellcheck disable=SC2064 # the handler's name, now
  trap "contained_end; $1 TERM 15" TERM
  # shellcheck disable=SC2064
  trap "contained_end; $1 INT 2" INT
  # shellcheck disable=SC2064
  trap "contained_end; $1 HUP 1" HUP
}
