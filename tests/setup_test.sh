#!/usr/bin/env bash
# Runs tests/setup.sh against stand-ins for id, dpkg-query, apt-get and
# sudo, which record what they are asked to do, and checks for each case
# what it ran and how it ended: as root and as a user with sudo, with
# nothing or something missing; as a user without sudo; with package
# lists that cannot be fetched, and with their lock held for a while by
# another process; and with an argument that is no package's name.
#   bash tests/setup_test.sh
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[[ ${BASH_SOURCE[0]} == */* ]] || here=.
source "$here/../.ci/lib.sh"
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
# apt-get update fails as apt's does: with STANDIN_UPDATE_FAILS=yes for
# want of a list, with =lock for the first two tries, on its lock.
cat >"$bin/apt-get" <<'STANDIN'
#!/bin/bash
echo "apt-get $*" >>"$STANDIN_LOG"
[[ $* == *update* ]] || exit 0
case "$STANDIN_UPDATE_FAILS" in
  yes)
    echo "E: Failed to fetch http://deb.debian.org/debian/dists/x  404  Not Found" >&2
    exit 100
    ;;
  lock)
    tries=0
    while read -r call; do
      [[ $call != *update* ]] || tries=$((tries + 1))
    done <"$STANDIN_LOG"
    if [ "$tries" -le 2 ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)" >&2
      exit 100
    fi
    ;;
esac
exit 0
STANDIN
cat >"$bin/sleep" <<'STANDIN'
#!/bin/bash
echo "sleep $*" >>"$STANDIN_LOG"
STANDIN
cat >"$bin/sudo" <<'STANDIN'
#!/bin/bash
echo "sudo" >>"$STANDIN_LOG"
exec "$@"
STANDIN
chmod +x "$bin"/*
# Linked after the chmod, which would follow the link to the machine's env.
ln -s "$(command -v env)" "$bin/env"

wait="-o DPkg::Lock::Timeout=600"
install="apt-get $wait install -y --no-install-recommends libgtest-dev"
update="apt-get $wait update --error-on=any"
# uid | missing | sudo | update fails | status | calls, ';'-separated |
# a word the output must hold | what it shows | setup.sh's arguments
cases=(
  "0||yes||0||nothing to install|root, all installed: no apt-get"
  "0|libgtest-dev|yes||0|$update;$install|installing libgtest-dev|root: apt-get itself, no sudo"
  "1000|libgtest-dev|yes||0|sudo;$update;sudo;$install|installing|a user: apt-get through sudo"
  "1000|libgtest-dev|no||1||there is no sudo|a user without sudo: nothing run"
  "1000|||no|0||nothing to install|a user, all installed: no sudo needed"
  "0|libgtest-dev|yes|yes|1|$update|404  Not Found|lists not fetched: apt's own reason, no install"
  "0|libgtest-dev|yes|lock|0|$update;sleep 5;$update;sleep 5;$update;$install|for another process to release apt's lock: E: Could not get lock|the lists' lock held: waits, then goes on"
  "0|libgtest-dev|yes||2||is not a Debian package's name|no package's name: nothing run|libgtest-dev;rm"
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
