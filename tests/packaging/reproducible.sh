#!/usr/bin/env bash
# Builds the program twice, as a packager's plain build does, with the same
# compiler and flags but from two copies of the source tree in folders of
# different names, into build folders of different names, under different
# umasks, time zones and locales; and checks that both install the same
# files with the same bytes: the program and its man page. Any path of a
# build or source folder that reaches what is installed (a folder compiled
# in, __FILE__) makes them differ, and the first file that differs is
# named. The copies hold the tracked files as they are in the work tree.
#   bash tests/packaging/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "reproducible: $*" >&2
  exit 1
}
# The flags are the project's own, the same for both builds.
unset CXXFLAGS CPPFLAGS LDFLAGS CMAKE_BUILD_TYPE

# build STAGE SOURCE BUILD UMASK TZ LOCALE: copies the tree to SOURCE,
# builds it in BUILD and installs it under STAGE, with the given umask,
# time zone and locale.
build() {
  local stage=$1 source=$2 build=$3
  mkdir -p "$source"
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$source"
  (
    umask "$4"
    export TZ=$5 LANG=$6 LC_ALL=$6
    cmake -S "$source" -B "$build" -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --parallel >/dev/null
    DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
  )
}
# The second build runs in German where this machine has it; the list is
# read whole, so that locale -a is not ended early by SIGPIPE.
locales=$(locale -a)
second_locale=C.UTF-8
if grep -qix 'de_DE\.utf-\?8' <<<"$locales"; then
  second_locale=de_DE.UTF-8
fi
build "$work/stage1" "$work/a/range_report" "$work/a/range_report/build" \
  022 UTC C
build "$work/stage2" "$work/second-copy/source" "$work/elsewhere/b" \
  077 Pacific/Kiritimati "$second_locale"

files() { (cd "$1" && find . ! -type d | sort); }
installed=$(files "$work/stage1")
grep -qx './usr/bin/range_report' <<<"$installed" ||
  fail "the first build installed no program: $installed"
[ "$installed" = "$(files "$work/stage2")" ] ||
  fail "the two builds installed different files:" \
    "$installed" "against" "$(files "$work/stage2")"
while read -r file; do
  cmp -s "$work/stage1/$file" "$work/stage2/$file" ||
    fail "${file#./} differs between the two builds"
done <<<"$installed"
echo "reproducible: two builds, from differently named source and build" \
  "folders under different umasks, time zones and locales, installed the" \
  "same bytes:" $installed
