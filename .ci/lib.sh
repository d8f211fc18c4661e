# What the project's scripts share, sourced by each: how a script takes
# its options, apt's update, and the rule for folders that nobody else
# can change. Its functions are tested by .ci/tests/lib.bats.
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
