#!/usr/bin/env bash
# Checks what the README and the man page quote of the report against
# REPORT, the tested build's report, so that neither goes stale when the
# report changes:
#  - the range, "from N to M": the report's first and last n;
#  - the line count, "N lines", and the byte count, "N bytes" (with or
#    without a thousands comma);
#  - every report line quoted, "n: companion": in backticks or on a line
#    of its own in an example, each must be a line of the report;
#  - the README's example (its first fenced block without a language)
#    must start with the report's first line and end with its last;
#  - the man page's example (.EX) runs sed -n 'A,Bp' on the report, and
#    the lines it shows must be lines A to B.
# Each of the range, the count and the byte count must be quoted at least
# once in each, and each quote must be on one line. The man page is read
# with roff's escapes for "-" and quotes and its font changes undone.
# Fails naming each file and line that does not hold.
#   bash .ci/tree_checks/report_docs.sh REPORT README MAN
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/tree_checks/report_docs.sh REPORT README MAN" -- "$@"
[ $# -eq 3 ] || usage_error
report=$1 readme=$2 man=$3
[ -s "$report" ] || {
  echo "report docs: the report $report is empty or missing" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\f[BIRP]//g' \
  "$man" >"$work/man.txt"

# check DOC TEXT KIND: every check above on TEXT, a copy of DOC to read;
# KIND is readme or man. Prints one line for each fault.
check() {
  awk -v doc="$1" -v kind="$3" -v lines="$(wc -l <"$report")" \
    -v bytes="$(wc -c <"$report")" '
    FNR == NR { report[FNR] = $0; is_line[$0] = 1; count = FNR; next }
    FNR == 1 {
      split(report[1], first_words, ":"); first = first_words[1]
      split(report[count], last_words, ":"); last = last_words[1]
    }
    function fault(what) { printf "%s:%d: %s\n", doc, FNR, what; faults++ }
    # Checks each "N UNIT" on this line, N with or without a thousands
    # comma, against the report'"'"'s figure; returns how many it found.
    function quoted_counts(unit, figure,    n, i, number, found) {
      n = matches("(^|[^0-9,.])[0-9][0-9,]* " unit, found)
      for (i = 1; i <= n; i++) {
        number = found[i]; sub(/^[^0-9]/, "", number); sub(" " unit "$", "", number)
        gsub(",", "", number)
        if (number != figure) fault("says " number " " unit ", but the report has " figure)
      }
      return n
    }
    # Each match of the pattern on this line, as an array; returns how many.
    function matches(pattern, found,    n, rest) {
      n = 0; rest = $0
      while (match(rest, pattern)) {
        found[++n] = substr(rest, RSTART, RLENGTH)
        rest = substr(rest, RSTART + RLENGTH)
      }
      return n
    }
    {
      n = matches("from -?[0-9]+ to -?[0-9]+", found)
      for (i = 1; i <= n; i++) {
        ranges++
        if (found[i] != "from " first " to " last)
          fault("says \"" found[i] "\", but the report runs from " first " to " last)
      }
      counts += quoted_counts("lines", lines)
      sizes += quoted_counts("bytes", bytes)
      n = matches("`-?[0-9]+: -?[0-9]+`", found)
      for (i = 1; i <= n; i++) {
        quoted = substr(found[i], 2, length(found[i]) - 2)
        if (!(quoted in is_line)) fault("quotes \"" quoted "\", which is no line of the report")
      }
    }
    # The README example: its first fenced block without a language.
    kind == "readme" && /^```/ {
      if (inside) { inside = 0; done_example = 1
        if (example_first != report[1])
          fault("the example starts with \"" example_first "\", not the report'"'"'s first line \"" report[1] "\"")
        if (example_last != report[count])
          fault("the example ends with \"" example_last "\", not the report'"'"'s last line \"" report[count] "\"")
      } else if ($0 == "```" && !done_example) inside = 1
      else if ($0 != "```") skipping = !skipping
      next
    }
    kind == "readme" && inside && /^-?[0-9]+: -?[0-9]+$/ {
      if (example_first == "") example_first = $0
      example_last = $0; examples++
      if (!($0 in is_line)) fault("shows \"" $0 "\", which is no line of the report")
    }
    # The man page example: "$ range_report | sed -n 'A,Bp'", then lines
    # A to B.
    kind == "man" && /^\.EX/ { in_ex = 1; next }
    kind == "man" && /^\.EE/ { in_ex = 0; next }
    kind == "man" && in_ex && match($0, /sed -n .[0-9]+,[0-9]+p/) {
      range = substr($0, RSTART + 8, RLENGTH - 9); split(range, ab, ",")
      at = ab[1]; upto = ab[2]; next
    }
    kind == "man" && in_ex && /^-?[0-9]+: -?[0-9]+$/ {
      examples++
      if (at == "") fault("shows \"" $0 "\" with no sed range to place it")
      else if (at > upto || $0 != report[at])
        fault("shows \"" $0 "\", where line " at " of the report is \"" report[at] "\"")
      at++
    }
    END {
      if (!ranges) printf "%s: quotes no range (\"from N to M\")\n", doc
      if (!counts) printf "%s: quotes no line count (\"N lines\")\n", doc
      if (!sizes) printf "%s: quotes no byte count (\"N bytes\")\n", doc
      if (!examples) printf "%s: shows no example line of the report\n", doc
      if (kind == "man" && at != "" && at <= upto)
        printf "%s: its example stops before line %d of its sed range\n", doc, at
    }' "$report" "$2"
}
faults=$(check "$readme" "$readme" readme; check "$man" "$work/man.txt" man)
if [ -n "$faults" ]; then
  sed 's/^/report docs: /' <<<"$faults" >&2
  exit 1
fi
echo "report docs: $readme and $man quote the report's range, $(wc -l \
  <"$report") lines, $(wc -c <"$report") bytes and example lines as it is"
