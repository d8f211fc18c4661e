#!/usr/bin/env bash
# Installs, from Debian's packages, what the tests and the presets need
# beyond a compiler, CMake and make: Ninja, GoogleTest and Google
# Benchmark, and any further PACKAGEs named. Only what is missing is
# fetched: where everything is installed it does nothing, and needs no
# network. It runs apt-get as root itself, and through sudo otherwise.
# While another process holds apt's or dpkg's lock it waits, up to ten
# minutes, saying so. With --check it installs nothing: it names what is
# missing, and fails if anything is. A PACKAGE that is not a Debian
# package's name is refused, and nothing is run.
#   bash tests/setup.sh [--check] [PACKAGE...]
set -euo pipefail
# Its folder, found without dirname, which its test's PATH does not hold.
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
source "$here/../.ci/lib.sh"
usage_check "bash tests/setup.sh [--check] [PACKAGE...]" --check -- "$@"

check_only=false
if [ "${1-}" = --check ]; then
  check_only=true
  shift
fi
for package in "$@"; do
  [[ $package =~ ^[a-z0-9][a-z0-9+.-]+$ ]] ||
    usage_error "'$package' is not a Debian package's name"
done
packages=(ninja-build libgtest-dev libbenchmark-dev "$@")
missing=()
for package in "${packages[@]}"; do
  # dpkg-query fails with status 1 for a package it does not know.
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null ||
    [ $? -eq 1 ])
  [ "$status" = installed ] || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: nothing to install; ${packages[*]} are installed"
  exit 0
fi
if $check_only; then
  echo "setup: missing: ${missing[*]}" >&2
  exit 1
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null ||
    {
      echo "setup: installing ${missing[*]} needs root, and there is no sudo" >&2
      exit 1
    }
  as_root=(sudo)
fi
echo "setup: installing ${missing[*]}"
# dpkg's lock is waited for by apt itself (DPkg::Lock::Timeout), which
# says so; the package lists' lock, which apt-get update does not wait
# for, is tried again every 5 s.
wait_for_locks=(-o DPkg::Lock::Timeout=600)
tries=0
while :; do
  status=0
  { errors=$("${as_root[@]}" apt-get "${wait_for_locks[@]}" update \
    --error-on=any 2>&1 1>&3 3>&-) || status=$?; } 3>&1
  if [ "$status" -ne 0 ] && [[ $errors == *"Could not get lock"* ]] &&
    [ "$tries" -lt 120 ]; then
    if [ "$tries" -eq 0 ]; then
      echo "setup: waiting for another process to release apt's lock:" \
        "${errors%%$'\n'*}"
    fi
    tries=$((tries + 1))
    sleep 5
    continue
  fi
  [ -z "$errors" ] || printf '%s\n' "$errors" >&2
  break
done
# apt-get update only warns when it cannot fetch a list, and the install
# would then fail on a package it cannot find; stop here instead.
if [ "$status" -ne 0 ]; then
  echo "setup: apt-get update failed (status $status), for apt's reason" \
    "above" >&2
  exit 1
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get \
  "${wait_for_locks[@]}" install -y --no-install-recommends "${missing[@]}"
