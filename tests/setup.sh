#!/usr/bin/env bash
# Installs, from Debian's packages, what the tests and the presets need
# beyond a compiler, CMake and make: Ninja, GoogleTest and Google
# Benchmark, and any further PACKAGEs named. Only what is missing is
# fetched: where everything is installed it does nothing, and needs no
# network. It runs apt-get as root itself, and through sudo otherwise.
# While another process holds apt's or dpkg's lock it waits, up to ten
# minutes, saying so. With --check it installs nothing: it names what is
# missing, and fails if anything is; with --list it prints every package
# it would see to, one a line. A PACKAGE that is not a Debian package's
# name is refused, and nothing is run.
#   bash tests/setup.sh [--check | --list] [PACKAGE...]
set -euo pipefail
# Its folder, found without dirname, which its test's PATH does not hold.
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
source "$here/../.ci/lib.sh"
usage_check "bash tests/setup.sh [--check | --list] [PACKAGE...]" --check \
  --list -- "$@"

check_only=false list_only=false
case "${1-}" in
  --check) check_only=true && shift ;;
  --list) list_only=true && shift ;;
esac
for package in "$@"; do
  [[ $package =~ ^[a-z0-9][a-z0-9+.-]+$ ]] ||
    usage_error "'$package' is not a Debian package's name"
done
packages=(ninja-build libgtest-dev libbenchmark-dev "$@")
if $list_only; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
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
# A list that cannot be fetched fails here: the install would then fail on
# a package it cannot find, for a reason harder to see.
apt_update "${as_root[@]}" || {
  echo "setup: apt-get update failed (status $?), for apt's reason above" >&2
  exit 1
}
# shellcheck disable=SC2154 # lib.sh's
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get \
  "${apt_waits[@]}" install -y --no-install-recommends "${missing[@]}"
