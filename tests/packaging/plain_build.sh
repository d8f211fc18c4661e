#!/usr/bin/env bash
# A packager's plain build, as the README gives it: CMake's default
# generator, no test or benchmark library, and CI=true in the environment,
# which must not make warnings errors. Installs into a staging folder and
# checks that the installed program prints what REFERENCE, an already
# tested build of it, prints, and that the man page is there.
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

export CI=true
cmake -S . -B "$work/build" -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build "$work/build" --parallel
DESTDIR="$work/root" cmake --install "$work/build" --prefix /usr

# Every generator that exports compile commands writes them here, whatever
# files of its own it writes beside them.
commands=$work/build/compile_commands.json
compiles=$(grep -c '"command"' "$commands" || true)
[ "$compiles" -gt 0 ] || fail "found no compile command in $commands"
if grep -Eq -e '-Werror([" ]|$)' "$commands"; then
  fail "CI=true alone made warnings errors"
fi

"$work/root/usr/bin/range_report" >"$work/report.txt"
"$reference" | cmp - "$work/report.txt" ||
  fail "the installed program's report differs from $reference's"
test -s "$work/root/usr/share/man/man1/range_report.1" ||
  fail "the man page was not installed"
echo "plain build: $compiles compile commands without -Werror; installs the" \
  "program, whose report is $(wc -l <"$work/report.txt") lines as tested," \
  "and its man page"
