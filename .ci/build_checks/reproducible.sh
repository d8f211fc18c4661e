#!/usr/bin/env bash
# Builds the program twice, as a packager's plain build does, with the same
# compiler and flags but from two copies of the source tree in folders of
# different names, into build folders of different names, under different
# umasks, time zones more than a day apart and locales; and checks that
# both install the same files with the same bytes: the program and its man
# page. Any path of a build or source folder that reaches what is
# installed (a folder compiled in, __FILE__) makes them differ, and the
# first file that differs is named. The copies hold the tracked files as
# they are in the work tree. With --compare it only compares two staged
# trees, as it compares its own two.
#   bash .ci/build_checks/reproducible.sh [--compare STAGE1 STAGE2]
set -euo pipefail
source "$(dirname "$0")/../lib/usage.sh"
usage_check "bash .ci/build_checks/reproducible.sh [--compare STAGE1 STAGE2]" \
  --compare -- "$@"
fail() {
  echo "reproducible: $*" >&2
  exit 1
}
# compare STAGE1 STAGE2: fails unless both hold the same files, a program
# among them, with the same bytes.
compare() {
  local installed file
  installed=$(files "$1")
  grep -qx './usr/bin/range_report' <<<"$installed" ||
    fail "the first build installed no program: $installed"
  [ "$installed" = "$(files "$2")" ] ||
    fail "the two builds installed different files:" \
      "$installed" "against" "$(files "$2")"
  while read -r file; do
    cmp -s "$1/$file" "$2/$file" ||
      fail "${file#./} differs between the two builds"
  done <<<"$installed"
  echo "reproducible: both installed the same bytes:" $installed
}
files() { (cd "$1" && find . ! -type d | sort); }
if [ "${1-}" = --compare ]; then
  [ $# -eq 3 ] || usage_error
  compare "$2" "$3"
  exit 0
fi
[ $# -eq 0 ] || usage_error

cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The flags are the project's own, the same for both builds.
unset CXXFLAGS CPPFLAGS LDFLAGS CMAKE_BUILD_TYPE

# build STAGE SOURCE BUILD UMASK TZ LOCALE: copies the tree to SOURCE,
# builds it in BUILD and installs it under STAGE, with the given umask,
# time zone and locale.
used_source=() used_build=()
build() {
  local stage=$1 source=$2 build=$3
  used_source+=("$source")
  used_build+=("$build")
  mkdir -p "$source"
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$source"
  (
    umask "$4"
    export TZ=$5 LANG=$6 LC_ALL=$6
    bash .ci/quietly cmake -S "$source" -B "$build" -DBUILD_TESTING=OFF
    bash .ci/quietly cmake --build "$build" --parallel
    DESTDIR="$stage" bash .ci/quietly cmake --install "$build" \
      --prefix /usr
  )
}
# The second build runs in German where the C library's locale sources
# are there to make it from, into a folder of this run's own (LOCPATH),
# so that nothing depends on the machine's locales, which another process
# may be rebuilding; otherwise in C.UTF-8.
second_locale=C.UTF-8
if [ -e /usr/share/i18n/locales/de_DE ]; then
  mkdir "$work/locales"
  localedef -i de_DE -f UTF-8 "$work/locales/de_DE.UTF-8"
  export LOCPATH=$work/locales
  second_locale=de_DE.UTF-8
fi
# Two time zones 26 hours apart, so that a date of the build written into
# an installed file differs between the two whatever the hour: UTC-12 and
# UTC+14, in POSIX form, which needs no zone files.
first_zone='<-12>+12' second_zone='<+14>-14'
offset_hours() {
  local offset
  offset=$(TZ=$1 date +%z)
  echo $((10#${offset:1:2} * ${offset:0:1}1))
}
apart=$(($(offset_hours "$second_zone") - $(offset_hours "$first_zone")))
[ "$apart" -ge 24 ] || fail "the two time zones are $apart hours apart," \
  "less than a day, so a date can be the same in both"
build "$work/stage1" "$work/a/range_report" "$work/a/range_report/build" \
  022 "$first_zone" C
build "$work/stage2" "$work/second-copy/source" "$work/elsewhere/b" \
  077 "$second_zone" "$second_locale"
# The comparison shows something only if the two builds' source folders,
# and their build folders, differ, by name and not only by path.
for kind in source build; do
  declare -n used=used_$kind
  [ "${used[0]##*/}" != "${used[1]##*/}" ] ||
    fail "both builds used a $kind folder named ${used[0]##*/}:" "${used[@]}"
  [ "$(realpath -m "${used[0]%/*}")" != "$(realpath -m "${used[1]%/*}")" ] ||
    fail "both builds' $kind folders lie in the same folder:" "${used[@]}"
done
compare "$work/stage1" "$work/stage2"
echo "reproducible: the two builds were from differently named source and" \
  "build folders, under different umasks, time zones and locales"
