#!/usr/bin/env bash
# A packager's plain build, as the README gives it: CMake's default
# generator, no build type, tests off, and CI=true in the environment,
# which must not make warnings errors. Checks that it is optimised, that it
# looks for no test or benchmark library, and that it installs exactly the
# program, whose report is what REFERENCE (an already tested build of it)
# prints, and its man page. A build type that is given (Debian's None) must
# get no optimisation of ours.
#   bash tests/packaging/plain_build.sh REFERENCE
set -euo pipefail
reference=$(realpath "$1")
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "plain build: $*" >&2
  exit 1
}
# The flags are the project's own, not the environment's.
unset CXXFLAGS CPPFLAGS LDFLAGS CMAKE_BUILD_TYPE

# compile_commands BUILD: the file in which every generator that exports
# compile commands writes them, whatever files of its own it writes beside
# them; fails if it holds none.
compile_commands() {
  local commands=$1/compile_commands.json
  grep -q '"command"' "$commands" ||
    fail "found no compile command in $commands"
  echo "$commands"
}
optimised='(^| )-O[23s]( |$)'

export CI=true
cmake -S . -B "$work/build" -DBUILD_TESTING=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build "$work/build" --parallel
DESTDIR="$work/root" cmake --install "$work/build" --prefix /usr

commands=$(compile_commands "$work/build")
compiles=$(grep -c '"command"' "$commands")
if grep -Eq -e '-Werror([" ]|$)' "$commands"; then
  fail "CI=true alone made warnings errors"
fi
unoptimised=$(grep '"command"' "$commands" | grep -Ev -e "$optimised" || true)
[ -z "$unoptimised" ] || fail "compiled without optimisation: $unoptimised"
if grep -Eq '^(GTest_DIR|GTEST_[A-Z_]*|benchmark_DIR):' \
  "$work/build/CMakeCache.txt"; then
  fail "with tests off it looked for a test or benchmark library"
fi

installed=$(cd "$work/root" && find . ! -type d | sort)
expected=$(printf '%s\n' ./usr/bin/range_report \
  ./usr/share/man/man1/range_report.1)
[ "$installed" = "$expected" ] ||
  fail "installed, instead of the program and its man page:" $installed
test -s "$work/root/usr/share/man/man1/range_report.1" ||
  fail "the man page is empty"
"$work/root/usr/bin/range_report" >"$work/report.txt"
"$reference" >"$work/reference.txt"
cmp "$work/reference.txt" "$work/report.txt" ||
  fail "the installed program's report differs from $reference's"

cmake -S . -B "$work/none" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
commands=$(compile_commands "$work/none")
if grep -Eq -e "$optimised" "$commands"; then
  fail "build type None got an optimisation flag"
fi
echo "plain build: $compiles compile commands, optimised, without -Werror;" \
  "installs only the program, whose report is as tested, and its man page;" \
  "build type None stays unoptimised"
