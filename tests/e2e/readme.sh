#!/usr/bin/env bash
## Show that the README names every Debian package that its two commands
## install, and that each benchmark asks for everything the build needs.
source "$(dirname "$0")/lib.bash"

source "$DL_SOURCE_DIR/scripts/lib/ensure-packages.sh"
readme=$DL_SOURCE_DIR/README.md
# The paragraph that lists them: from "Each first installs" to its blank line.
listed=$(sed -n '/^Each first installs/,/^$/p' "$readme")
[[ -n "$listed" ]] || fail "the README lost its list of packages"
for package in "${dlaudit_packages[@]}"; do
  grep -qF -- "\`$package\`" <<<"$listed" || fail "the README does not name $package"
done
for package in "${dlaudit_build_packages[@]}"; do
  [[ " ${dlaudit_packages[*]} " == *" $package "* ]] || fail "$package builds but is not installed for the tests"
done
grep -qF 'ensure_packages "${dlaudit_build_packages[@]}"' "$DL_SOURCE_DIR/bench/lib/programs.bash" ||
  fail "bench/lib/programs.bash does not ask for the build's packages"
for script in scripts/bench.sh bench/same-content.sh; do
  grep -qF 'bench_programs "$@"' "$DL_SOURCE_DIR/$script" ||
    fail "$script does not build its programs through bench/lib/programs.bash"
done

finish
