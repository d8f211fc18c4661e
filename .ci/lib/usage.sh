# How every script of the project that a person or CI runs takes its
# options, sourced by each: --help prints its usage and exits 0, and an
# option it does not know (an argument that starts with "--") prints the
# usage on standard error and exits 2, before the script does anything
# else. Arguments that start with a single "-" (a compiler's flag, a
# ctest argument) are the script's own to read.
#   source .ci/lib/usage.sh
#   usage_check USAGE [KNOWN_OPTION...] -- "$@"
#   usage_error [WHY]: prints WHY and the usage on standard error, exits 2.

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
    if [ "$argument" = --help ]; then
      echo "usage: $usage_text"
      exit 0
    fi
    [[ $argument == --?* ]] || continue
    for option in ${known[@]+"${known[@]}"}; do
      [ "$argument" != "$option" ] || continue 2
    done
    usage_error "unknown option $argument"
  done
}

usage_error() {
  if [ $# -gt 0 ]; then
    echo "$*" >&2
  fi
  echo "usage: $usage_text" >&2
  exit 2
}
