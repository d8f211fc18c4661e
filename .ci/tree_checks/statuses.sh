#!/usr/bin/env bash
# Checks that no shell script of CI or of the cost gates (tracked files
# under .ci/ and bench/ in the checkout ROOT) can lose a status:
#  - no command's failure swallowed by "|| true", "|| :" or "|| echo ...";
#    "|| [ $? -eq 1 ]", which accepts grep's "no match" alone, is the form
#    to use;
#  - no assignment that hides its command's status ("local x=$(...)",
#    likewise with export, declare or readonly);
#  - every script (a file that starts with "#!") sets pipefail, with
#    errexit and nounset ("set -euo pipefail"), so that no pipeline loses
#    a status; the files they source run under their settings.
# Comment lines are not read. Fails naming each file and line.
#   bash .ci/tree_checks/statuses.sh ROOT
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/tree_checks/statuses.sh ROOT" -- "$@"
[ $# -eq 1 ] || usage_error
cd "$1"
scripts=()
while IFS= read -r file; do
  first_line=$(head -n 1 "$file")
  if [[ $file == *.sh || $first_line == '#!'*sh* ]]; then
    scripts+=("$file")
  fi
done < <(git ls-files .ci bench)
[ ${#scripts[@]} -gt 0 ] || {
  echo "statuses: found no script under .ci/ or bench/ in $1" >&2
  exit 1
}
found=()
for script in "${scripts[@]}"; do
  while IFS= read -r line; do
    found+=("$script:$line")
  done < <(awk '
    /^[[:space:]]*#/ { next }
    /\|\|[[:space:]]*(true|:|echo)([[:space:];)]|$)/ {
      print FNR ": a failure swallowed: " $0; next
    }
    /(^|[[:space:]])(local|export|declare|readonly)([[:space:]]+-[a-zA-Z]+)*[[:space:]]+[A-Za-z_][A-Za-z0-9_]*=["]?\$\(/ {
      print FNR ": an assignment that hides its status: " $0
    }' "$script")
  if [ "$(head -c 2 "$script")" = '#!' ] &&
    ! grep -q '^set -euo pipefail$' "$script"; then
    found+=("$script: no 'set -euo pipefail'")
  fi
done
if [ ${#found[@]} -gt 0 ]; then
  printf 'statuses: %s\n' "${found[@]}" >&2
  exit 1
fi
echo "statuses: none of ${#scripts[@]} scripts under .ci/ and bench/ loses" \
  "a status"
