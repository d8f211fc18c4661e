#!/usr/bin/env bash
# Builds every target as a Debian package build does, with the flags
# dpkg-buildflags gives and build type None, and with warnings as errors:
# once with g++, whose build then runs plain ctest as a package build does,
# and once with clang++. Plain ctest must run the everyday tests only; the
# check of every 32-bit integer runs only when asked for.
#   bash .ci/build_checks/debian_build.sh
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/debian_build.sh" -- "$@"
[ $# -eq 0 ] || usage_error
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "debian build: $*" >&2
  exit 1
}

# CMake reads no CPPFLAGS, so they go with the compiler flags, as
# debhelper's cmake build passes them.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
echo "debian build: CXXFLAGS=$CXXFLAGS LDFLAGS=$LDFLAGS"

for cxx in g++ clang++; do
  build=$work/$cxx
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER="$cxx" \
    -DRANGE_REPORT_BENCH=ON -DRANGE_REPORT_WERROR=ON >/dev/null
  cmake --build "$build" --parallel || fail "$cxx: the build failed"
  echo "debian build: $cxx builds every target with -Werror"
done

build=$work/g++
(cd "$build" && ctest --no-tests=error --output-on-failure)

# The exhaustive tests that ctest lists in the g++ build with the given
# arguments, one name a line, from its listing read as JSON.
exhaustive_tests() {
  bash .ci/build_checks/ctest_listing.sh "$build" names -L exhaustive "$@"
}
[ -z "$(exhaustive_tests)" ] || fail "plain ctest includes the exhaustive check"
[ "$(exhaustive_tests -C Exhaustive)" = verify_rule ] ||
  fail "ctest -C Exhaustive does not list the exhaustive check"
cmake "$build" -DRANGE_REPORT_EXHAUSTIVE=ON >/dev/null
[ "$(exhaustive_tests)" = verify_rule ] ||
  fail "RANGE_REPORT_EXHAUSTIVE=ON does not register the exhaustive check"
echo "debian build: plain ctest runs the everyday tests only;" \
  "ctest -C Exhaustive and RANGE_REPORT_EXHAUSTIVE=ON add the exhaustive check"
