#!/usr/bin/env bash
# Checks that each DOC names both signals that can end the program,
# SIGPIPE and SIGXFSZ, and gives no frequency ("usually", "sometimes",
# "often", "rarely", "occasionally"), which another machine would
# disprove. Fails naming each DOC and what it lacks or the line that gives
# a frequency.
#   bash .ci/tree_checks/signals.sh DOC...
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/tree_checks/signals.sh DOC..." -- "$@"
[ $# -ge 1 ] || usage_error
found=()
for doc in "$@"; do
  for signal in SIGPIPE SIGXFSZ; do
    grep -q "$signal" "$doc" || found+=("$doc does not name $signal")
  done
  while IFS= read -r line; do
    found+=("$doc gives a frequency: $line")
  done < <(grep -Ein '\b(usually|sometimes|often|rarely|occasionally)\b' \
    "$doc" || [ $? -eq 1 ])
done
if [ ${#found[@]} -gt 0 ]; then
  printf 'signals: %s\n' "${found[@]}" >&2
  exit 1
fi
echo "signals: $* name SIGPIPE and SIGXFSZ, and give no frequency"
