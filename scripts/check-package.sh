#!/usr/bin/env bash
# Checks the Debian package as a sysop gets it. The package is unpacked into a
# scratch root with dpkg -x, and the programs found there are run on a copy of
# the sample board: each must give the same BBS.ERR, transcript and exit status
# as the same program built in the build directory. Also checks the package's
# fields and files (the manual page, the copyright and the changelog), --help,
# --version, a bad option and the installed manual page.
#   scripts/check-package.sh [PACKAGE [BUILD_DIR]]
# Defaults: build-pkg/dlaudit_*.deb (scripts/package.sh makes it) and build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ensure-packages.sh
ensure_packages groff-base

packages=(build-pkg/dlaudit_*.deb)
package=${1:-${packages[0]}}
built=${2:-build}
[[ -n "$package" && -f "$package" ]] || { echo "no package; run scripts/package.sh" >&2; exit 2; }
[[ -x "$built/dlaudit" && -x "$built/dlauditm" ]] || { echo "no programs in $built/" >&2; exit 2; }
built=$(realpath "$built")
board=$PWD/examples/board
version=$(sed -n 's/^project(dlaudit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$package" "$root"

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  echo "FAIL: $*" >&2
  failed=$((failed + 1))
}
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
  local description=$1
  shift
  if "$@"; then pass; else fail "$description"; fi
}

## The package: its fields, and the files where a sysop looks for them.
field() { dpkg-deb --field "$package" "$1"; }
check "package name" test "$(field Package)" = dlaudit
check "package version $(field Version), project version $version" test "$(field Version)" = "$version"
check "package section" test "$(field Section)" = utils
check "package maintainer" test -n "$(field Maintainer)"
check "package description" test -n "$(field Description)"
for library in libc6 libstdc++6 libtinfo6 libarchive13; do
  check "package depends on $library" grep -q "\b$library\b" <<<"$(field Depends)"
done
for program in dlaudit dlauditm; do
  check "usr/bin/$program in the package" test -x "$root/usr/bin/$program"
done
man=$root/usr/share/man/man1
doc=$root/usr/share/doc/dlaudit
check "dlaudit.1.gz in the package" test -f "$man/dlaudit.1.gz"
check "dlauditm.1.gz in the package, a link to dlaudit.1.gz" test "$(readlink "$man/dlauditm.1.gz")" = dlaudit.1.gz
check "dlaudit.1.gz is the manual page" cmp -s <(zcat "$man/dlaudit.1.gz") doc/dlaudit.1
check "copyright in the package" test -f "$doc/copyright"
check "copyright in the machine-readable form" \
  grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright"
check "copyright holds the notice of LICENSE" \
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" "$doc/copyright"
check "changelog.gz in the package" test -f "$doc/changelog.gz"
check "changelog.gz starts with version $version" \
  grep -qx "dlaudit ($version) .*" <(zcat "$doc/changelog.gz" | head -1)
# gzip -9n: no file name and no time stamp in the header, so that a rebuild
# gives the same bytes.
for file in "$man/dlaudit.1.gz" "$doc/changelog.gz"; do
  check "$file made with gzip -n" test "$(od -An -tx1 -j3 -N5 "$file" | tr -d ' ')" = 0000000000
done
if command -v apt-get >/dev/null && ((EUID == 0)); then
  check "apt can install the package" apt-get install --simulate --quiet=2 "$(realpath "$package")" >/dev/null
fi

## The installed manual page renders without a warning, under both names.
for page in dlaudit.1.gz dlauditm.1.gz; do
  warnings=$(zcat "$man/$page" | groff -ww -z -man 2>&1)
  check "$page renders without warnings: $warnings" test -z "$warnings"
done

## --help, --version and a bad option.
for program in dlaudit dlauditm; do
  installed=$root/usr/bin/$program
  status=0
  "$installed" --help >"$scratch/out" 2>"$scratch/err" || status=$?
  check "$program --help exits 0" test "$status" = 0
  check "$program --help writes to stdout" test -s "$scratch/out"
  check "$program --help writes nothing to stderr" test ! -s "$scratch/err"
  check "$program --help fits a 24-line screen" test "$(wc -l <"$scratch/out")" -le 24
  status=0
  "$installed" --version >"$scratch/out" 2>"$scratch/err" || status=$?
  check "$program --version exits 0" test "$status" = 0
  check "$program --version shows $version" grep -qw -- "$version" "$scratch/out"
  check "$program --version writes nothing to stderr" test ! -s "$scratch/err"
  status=0
  "$installed" --no-such-option >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
  check "$program with a bad option exits 2, not $status" test "$status" = 2
  check "$program with a bad option writes one line to stderr" test "$(wc -l <"$scratch/err")" = 1
  check "$program with a bad option writes nothing to stdout" test ! -s "$scratch/out"
done

## The sample board: installed and built programs give the same report.
# run PROGRAM NAME: a scripted run on a fresh copy of the board, in $scratch/NAME.
run() {
  local program=$1 name=$2
  local work=$scratch/$name
  rm -rf "$work"
  mkdir -p "$work/c"
  cp -r "$board" "$work/board"
  local status=0
  (cd "$work/c" && printf 'DEF\nF\nD\nE\nF\n' | "$program" --drive "C=$work/c" \
    --drive "D=$work/board/downloads" --drive "E=$work/board/uploads" \
    --drive "F=$work/board/system" >"$work/transcript" 2>"$work/stderr") || status=$?
  echo "$status" >"$work/status"
}
for program in dlaudit dlauditm; do
  run "$root/usr/bin/$program" "installed-$program"
  run "$built/$program" "built-$program"
  installed=$scratch/installed-$program
  reference=$scratch/built-$program
  check "built $program exits 0 on the sample board" test "$(cat "$reference/status")" = 0
  check "built $program writes BBS.ERR" test -f "$reference/c/BBS.ERR"
  check "installed $program exits as the built one" cmp -s "$installed/status" "$reference/status"
  check "installed $program writes the same BBS.ERR" cmp "$installed/c/BBS.ERR" "$reference/c/BBS.ERR"
  check "installed $program shows the same transcript" cmp "$installed/transcript" "$reference/transcript"
  check "installed $program writes nothing to stderr" test ! -s "$installed/stderr"
done

echo "check-package: $passed passed, $failed failed"
((failed == 0))
