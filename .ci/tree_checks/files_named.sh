#!/usr/bin/env bash
# Checks that DOC names every tracked file under .ci/ in the checkout
# ROOT by its path from the top (such as .ci/lib/steps.sh), so that a new
# file of CI's cannot go unexplained. Fails naming each file DOC leaves
# out, or when there is no such file to name.
#   bash .ci/tree_checks/files_named.sh ROOT DOC
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/tree_checks/files_named.sh ROOT DOC" -- "$@"
[ $# -eq 2 ] || usage_error
mapfile -t files < <(git -C "$1" ls-files .ci)
[ ${#files[@]} -gt 0 ] || {
  echo "files named: $1 tracks no file under .ci/" >&2
  exit 1
}
unnamed=()
for file in "${files[@]}"; do
  # A path ends at a character that cannot continue it.
  grep -qE "(^|[^[:alnum:]_./-])${file//./\\.}([^[:alnum:]_/-]|\\.?\$|\\.[^[:alnum:]])" \
    "$2" || unnamed+=("$file")
done
if [ ${#unnamed[@]} -gt 0 ]; then
  printf "files named: $2 does not name %s\n" "${unnamed[@]}" >&2
  exit 1
fi
echo "files named: $2 names all ${#files[@]} files under .ci/"
