#!/usr/bin/env bash
# Builds and tests the project with clang and libc++, the way What it needs
# in the README gives: GoogleTest built from Debian's sources
# (/usr/src/googletest, package googletest) with the same compiler and
# library, then the project with CXX=clang++ and CXXFLAGS=-stdlib=libc++,
# that GoogleTest, and the benchmark off. Fails if a test fails, or if a
# program of the build links libstdc++ or not libc++.
#   bash .ci/build_checks/libcxx_build.sh
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/libcxx_build.sh" -- "$@"
[ $# -eq 0 ] || usage_error
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "libc++ build: $*" >&2
  exit 1
}
[ -f /usr/src/googletest/CMakeLists.txt ] ||
  fail "no GoogleTest sources in /usr/src/googletest (install googletest)"

export CXX=clang++ CXXFLAGS=-stdlib=libc++
bash .ci/quietly cmake -S /usr/src/googletest -B "$work/gtest" \
  -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$work/gtest-libc++"
bash .ci/quietly cmake --build "$work/gtest" --parallel
bash .ci/quietly cmake --install "$work/gtest"

build=$work/build
cmake -S . -B "$build" -DBUILD_TESTING=ON -DRANGE_REPORT_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$work/gtest-libc++" -DRANGE_REPORT_WERROR=ON
cmake --build "$build" --parallel
for program in "$build/range_report" "$build"/tests/*_test; do
  libraries=$(ldd "$program")
  grep -q 'libc++\.so' <<<"$libraries" ||
    fail "${program#"$build"/} does not link libc++"
  ! grep -q 'libstdc++' <<<"$libraries" ||
    fail "${program#"$build"/} links libstdc++"
done
ctest --test-dir "$build" --no-tests=error --output-on-failure
echo "libc++ build: clang with libc++ builds the program and the tests" \
  "against a GoogleTest built the same way, and they pass"
