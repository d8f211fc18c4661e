#!/usr/bin/env bash
# Checks that a project embedding range_report finds no name of range_report's
# outside namespace range_report, beside its own:
#  - in the static LIBRARY files, every name defined for the linker, weak
#    definitions aside (the inline and template code of the standard
#    library's headers, which the linker merges with any other copy);
#  - in the public HEADER files, every declaration outside the namespace,
#    read from the preprocessed header (an inline variable, a function, a
#    type), and every macro they define, but for include guards named
#    RANGE_REPORT_...
# Fails naming each name it finds.
#   bash .ci/consumer/names.sh LIBRARY... -- HEADER...
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[[ ${BASH_SOURCE[0]} == */* ]] || here=.
source "$here/../lib.sh"
usage_check "bash .ci/consumer/names.sh LIBRARY... -- HEADER..." \
  -- "$@"
fail() {
  echo "names: $*" >&2
  exit 1
}
libraries=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  libraries+=("$1")
  shift
done
if [ $# -lt 2 ] || [ ${#libraries[@]} -eq 0 ]; then
  usage_error
fi
shift
headers=("$@")

symbols=$(nm -C --defined-only --extern-only "${libraries[@]}")
grep -q ' range_report::' <<<"$symbols" ||
  fail "nm found no name in namespace range_report in ${libraries[*]}"
foreign=$(grep -E '^[0-9a-f]+ [TDBRC] ' <<<"$symbols" |
  grep -v ' range_report::' || [ $? -eq 1 ])
[ -z "$foreign" ] || fail "defined outside namespace range_report: $foreign"

for header in "${headers[@]}"; do
  header=$(realpath "$header")
  # The header's own lines, preprocessed, with its macros' definitions kept
  # (-dD): the line markers say which file each line comes from. It
  # includes its siblings as "range_report/...", from the folder above.
  preprocessed=$(printf '#include "%s"\n' "$header" |
    c++ -std=c++17 -I "$(dirname "$(dirname "$header")")" -E -dD -x c++ -)
  found=$(awk -v header="$header" '
    # A line marker: # LINE "FILE" FLAGS..., the file'"'"'s name whole,
    # whatever spaces it holds.
    /^# [0-9]+ "/ {
      match($0, /"([^"\\]|\\.)*"/)
      ours = (substr($0, RSTART + 1, RLENGTH - 2) == header)
      next
    }
    !ours { next }
    /^#define / {
      if ($2 !~ /^RANGE_REPORT_/) print "macro " $2
      next
    }
    /^#/ || /^[[:space:]]*$/ { next }
    {
      line = $0
      # At the top level only "namespace range_report {" may open, and
      # only its closing brace close.
      if (depth == 0 && line !~ /^[[:space:]]*(namespace range_report \{|\})[[:space:]]*$/)
        print "declared outside the namespace: " line
      depth += gsub(/\{/, "{", line) - gsub(/\}/, "}", line)
    }' <<<"$preprocessed")
  [ -z "$found" ] || fail "${header}: $found"
done
echo "names: every name of ${#libraries[@]} libraries and ${#headers[@]}" \
  "headers is in namespace range_report"
