#!/usr/bin/env bash
# The benchmark of --same-content. Makes a board of 2,000 files and about
# 400 MB in a temporary directory and times whole scripted runs with and
# without --same-content against one `cat` of the same files to /dev/null:
# dlaudit on the whole board, dlauditm (which takes 1,500 files) on drives D
# and E. Every command runs twice untimed first, so the page cache is warm for
# all of them.
#   bench/same-content.sh [RUNS [BUILD_DIR]]
#     RUNS       timed runs of each command (default 10)
#     BUILD_DIR  time the programs already built there instead of building
#                them for Release in build-bench/
#
# The board, in two parts of the same make:
#   drives D and F  1,350 and 450 files: sizes from 1 kB to 320 kB, and 20 of
#                   2-5 MB; 40 % of them take their size from 300 sizes, so
#                   most of those share it with files of other bytes, and 30
#                   pairs share their size and all their bytes but the last
#   drives E and G  150 and 50 copies of files of D and F (10 % of the
#                   board), of some files two or three copies
# so a report must hold one "SAME CONTENT AS" line for every copy.
#
# Times come from hyperfine when it is installed (as root the script installs
# it), else from a loop over date +%s.%N. Target: the --same-content run of each
# program at most 1.3 times the cat of its files.
# Exit status: 0 the target met, 1 missed, 2 a run failed or reported wrongly.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS [BUILD_DIR]]" >&2; exit 2; }
source scripts/lib/ensure-packages.sh
source bench/lib/programs.bash
bench_programs "$@"
offer_packages hyperfine

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
board=$scratch/board
mkdir -p "$scratch/work"
printf 'DEFG\nF\n\n\n\n' >"$scratch/answers"
printf 'DE\nF\n\n\n\n' >"$scratch/answers-dlauditm"

source bench/lib/copies-board.bash
echo "making the board in $board ..." >&2
make_copies_board "$board" "$scratch/plan"
# board_of PROGRAM: the drives the program audits.
board_of() { if [[ $1 == dlauditm ]]; then echo "D E"; else echo "D E F G"; fi; }

# command_for PROGRAM [OPTION]: the shell command of one whole scripted run.
command_for() {
  local answers=$scratch/answers drive options=()
  [[ $1 == dlauditm ]] && answers=$scratch/answers-dlauditm
  for drive in $(board_of "$1"); do options+=(--drive "$drive=$board/$drive"); done
  printf 'cd %q && %q %s %s <%q >/dev/null' "$scratch/work" "$bin/$1" "${options[*]}" "${2:-}" \
    "$answers"
}

# cat_for PROGRAM: one cat of the files that the program audits.
cat_for() {
  local drive globs=()
  for drive in $(board_of "$1"); do globs+=("$drive/*"); done
  printf 'cd %q && cat %s >/dev/null' "$board" "${globs[*]}"
}

# check_report PROGRAM OPTION: one run; its BBS.ERR must hold a "NOT FOUND IN
# DIR" line for every file and, with --same-content, a "SAME CONTENT AS" line
# for every copy.
check_report() {
  local status=0 drive files=0 copies=0 same missing
  bash -c "$(command_for "$1" "$2")" || status=$?
  if ((status != 0)); then
    echo "$1 $2 exited with status $status" >&2
    exit 2
  fi
  for drive in $(board_of "$1"); do
    files=$((files + $(find "$board/$drive" -type f | wc -l)))
    copies=$((copies + $(grep -c "^copy $drive/" "$scratch/plan" || true)))
  done
  [[ -n "$2" ]] || copies=0
  same=$(tr -d '\032\000' <"$scratch/work/BBS.ERR" | grep -c 'SAME CONTENT AS' || true)
  missing=$(tr -d '\032\000' <"$scratch/work/BBS.ERR" | grep -c 'NOT FOUND IN DIR' || true)
  if [[ "$same" != "$copies" || "$missing" != "$files" ]]; then
    echo "$1 $2: $same lines SAME CONTENT AS (expected $copies), $missing NOT FOUND IN DIR" \
      "(expected $files)" >&2
    exit 2
  fi
  local drives bytes sharing
  read -ra drives <<<"$(board_of "$1")"
  bytes=$(cd "$board" && du -scb "${drives[@]}" | tail -1 | cut -f1)
  sharing=$(cd "$board" && find "${drives[@]}" -type f -printf '%s\n' | sort | uniq -c |
    awk '$1 > 1 { n += $1 } END { print n + 0 }')
  echo "$1 $2: $files files, $bytes bytes, $sharing sharing their size, $copies copies"
}

source bench/lib/time-runs.bash

for program in dlaudit dlauditm; do
  check_report "$program" ""
  check_report "$program" --same-content
done

verdict=0
printf '%-26s %5s %9s %9s\n' command runs "mean (s)" "min (s)"
for program in dlaudit dlauditm; do
  read -r cat_mean fastest < <(time_runs "$(cat_for "$program")")
  printf '%-26s %5s %9s %9s\n' "cat ($(board_of "$program"))" "$runs" "$cat_mean" "$fastest"
  read -r plain_mean fastest < <(time_runs "$(command_for "$program")")
  printf '%-26s %5s %9s %9s\n' "$program" "$runs" "$plain_mean" "$fastest"
  read -r same_mean fastest < <(time_runs "$(command_for "$program" --same-content)")
  printf '%-26s %5s %9s %9s\n' "$program --same-content" "$runs" "$same_mean" "$fastest"
  ratio=$(awk -v a="$same_mean" -v b="$cat_mean" 'BEGIN { printf "%.2f", a / b }')
  plain=$(awk -v a="$plain_mean" -v b="$cat_mean" 'BEGIN { printf "%.2f", a / b }')
  if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.3) }'; then result=met; else result=MISSED verdict=1; fi
  echo "target: $program --same-content at most 1.3x cat: ${ratio}x, $result" \
    "(without --same-content: ${plain}x)"
done
exit "$verdict"
