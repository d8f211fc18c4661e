#!/usr/bin/env bash
# Runs tests/setup.sh against stand-ins for id, dpkg-query, apt-get and
# sudo, which record what they are asked to do, and checks for each case
# what it ran and how it ended: as root and as a user with sudo, with
# nothing or something missing; as a user without sudo; and with package
# lists that cannot be fetched.
#   bash tests/setup_test.sh
set -euo pipefail
source "$(dirname "$0")/../.ci/lib/usage.sh"
usage_check "bash tests/setup_test.sh" -- "$@"
[ $# -eq 0 ] || usage_error
setup=$(cd "$(dirname "$0")" && pwd)/setup.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "setup test: $*" >&2
  exit 1
}

# The stand-ins, on a PATH of their own: nothing else is found there but
# env, which setup.sh runs apt-get through.
bin=$work/bin
mkdir "$bin"
cat >"$bin/id" <<'STANDIN'
#!/bin/bash
echo "$STANDIN_UID"
STANDIN
cat >"$bin/dpkg-query" <<'STANDIN'
#!/bin/bash
package=${!#}
[[ " $STANDIN_MISSING " == *" $package "* ]] && exit 1
printf installed
STANDIN
cat >"$bin/apt-get" <<'STANDIN'
#!/bin/bash
echo "apt-get $*" >>"$STANDIN_LOG"
[[ $1 == update && -n $STANDIN_UPDATE_FAILS ]] && exit 100
exit 0
STANDIN
cat >"$bin/sudo" <<'STANDIN'
#!/bin/bash
echo "sudo" >>"$STANDIN_LOG"
exec "$@"
STANDIN
chmod +x "$bin"/*
# Linked after the chmod, which would follow the link to the machine's env.
ln -s "$(command -v env)" "$bin/env"

install="apt-get install -y --no-install-recommends libgtest-dev"
update="apt-get update --error-on=any"
# uid | missing | sudo | update fails | status | calls, ';'-separated |
# a word the output must hold | what it shows | setup.sh's arguments
cases=(
  "0||yes||0||nothing to install|root, all installed: no apt-get"
  "0|libgtest-dev|yes||0|$update;$install|installing libgtest-dev|root: apt-get itself, no sudo"
  "1000|libgtest-dev|yes||0|sudo;$update;sudo;$install|installing|a user: apt-get through sudo"
  "1000|libgtest-dev|no||1||there is no sudo|a user without sudo: nothing run"
  "1000|||no|0||nothing to install|a user, all installed: no sudo needed"
  "0|libgtest-dev|yes|yes|1|$update|could not fetch the package lists|lists not fetched: no install"
  "0|libgtest-dev|yes||1||missing: libgtest-dev|--check: what is missing named, nothing run|--check"
  "0||yes||0||nothing to install|--check, all installed|--check"
)
for row in "${cases[@]}"; do
  IFS='|' read -r uid missing sudo update_fails status calls says shows \
    arguments <<<"$row"
  : >"$work/log"
  if [ "$sudo" = yes ]; then
    [ -e "$bin/sudo" ] || mv "$work/sudo" "$bin/sudo"
  else
    [ ! -e "$bin/sudo" ] || mv "$bin/sudo" "$work/sudo"
  fi
  got=0
  output=$(env -i PATH="$bin" STANDIN_UID="$uid" STANDIN_MISSING="$missing" \
    STANDIN_UPDATE_FAILS="$update_fails" STANDIN_LOG="$work/log" \
    "$BASH" "$setup" ${arguments:+"$arguments"} 2>&1) || got=$?
  ran=$(paste -sd';' "$work/log")
  [ "$got" = "$status" ] ||
    fail "$shows: exit status $got, not $status: $output"
  [ "$ran" = "$calls" ] || fail "$shows: ran '$ran', not '$calls'"
  [[ $output == *"$says"* ]] || fail "$shows: said '$output', not '$says'"
done
echo "setup test: ${#cases[@]} cases ran what they should"
