#!/usr/bin/env bash
# Installs, from Debian's packages, what the tests and the presets need
# beyond a compiler, CMake and make: Ninja, GoogleTest and Google
# Benchmark, and any further PACKAGEs named. Only what is missing is
# fetched: where everything is installed it does nothing, and needs no
# network. It runs apt-get as root itself, and through sudo otherwise.
# With --check it installs nothing: it names what is missing, and fails if
# anything is.
#   bash tests/setup.sh [--check] [PACKAGE...]
set -euo pipefail
# Its folder, found without dirname, which its test's PATH does not hold.
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
source "$here/../.ci/lib/usage.sh"
usage_check "bash tests/setup.sh [--check] [PACKAGE...]" --check -- "$@"

check_only=false
if [ "${1-}" = --check ]; then
  check_only=true
  shift
fi
packages=(ninja-build libgtest-dev libbenchmark-dev "$@")
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null ||
    true)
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
# apt-get update only warns when it cannot fetch a list, and the install
# would then fail on a package it cannot find; stop here instead.
"${as_root[@]}" apt-get update --error-on=any || {
  echo "setup: could not fetch the package lists (apt-get update failed):" \
    "check the network and the apt sources" >&2
  exit 1
}
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
