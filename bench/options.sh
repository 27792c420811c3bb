#!/usr/bin/env bash
# What --json and --unseen cost beside a plain run, and the memory of a
# document with a million findings.
#   bench/options.sh [RUNS [BUILD_DIR]]
#     RUNS       timed runs of each command (default 10)
#     BUILD_DIR  time the programs already built there instead of building
#                them for Release in build-bench/
# On a board of 30,000 files (bench/make-board.sh) with 10,000 orphans, names
# no drive shows (not 8.3 names), spread over its three drives, times dlaudit
# plain, with --json and with --unseen: the options take what they need from
# the scan, so each stays within 1.2x the plain run. Then a listing of
# 1,000,000 names that are on no drive, each a finding: dlaudit --json must
# stay under 16 MB of peak memory (maximum resident set, GNU time), however
# many findings the document holds.
# Prints each time and each target, met or MISSED. Exit status: 0 every target
# met, 1 one missed or not measured, 2 a run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS [BUILD_DIR]]" >&2; exit 2; }
source scripts/lib/ensure-packages.sh
if (($# >= 2)); then
  bin=$(realpath "$2")
else
  ensure_packages "${dlaudit_build_packages[@]}"
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDLAUDIT_TESTS=OFF >&2
  cmake --build build-bench -j "$(nproc)" >&2
  bin=$PWD/build-bench
fi
offer_packages hyperfine time

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
board=$scratch/board
bench/make-board.sh "$board" 30000
for ((i = 0; i < 10000; i++)); do
  case $((i % 3)) in
    0) drive=downloads ;;
    1) drive=uploads ;;
    *) drive=system ;;
  esac
  echo "$drive/orphan file $i.txt"
done | (cd "$board" && tr '\n' '\0' | xargs -0 touch)
mkdir -p "$scratch/work"

command_for() {  # OPTION...: dlaudit on the board, from its own drive C
  printf 'cd %q && %q --drive C=. --drive D=%q --drive E=%q --drive F=%q %s <%q >/dev/null' \
    "$scratch/work" "$bin/dlaudit" "$board/downloads" "$board/uploads" "$board/system" "$*" \
    "$board/answers"
}

source bench/lib/time-runs.bash

# A run of each, checked: the options add to the report, never take away.
for option in "" "--json $scratch/run.json" --unseen; do
  status=0
  bash -c "$(command_for "$option")" || status=$?
  if ((status != 0)); then
    echo "dlaudit $option exited with status $status" >&2
    exit 2
  fi
done
unseen=$(tr -d '\r' <"$scratch/work/BBS.ERR" | grep -c 'NOT VISIBLE' || true)
if ((unseen != 10000)); then
  echo "dlaudit --unseen reported $unseen entries, not the 10,000 orphans" >&2
  exit 2
fi

verdict=0
target() {  # HOLDS TEXT
  local result=met
  if [[ "$1" != yes ]]; then result=MISSED verdict=1; fi
  echo "target: $2: $result"
}

printf '%-28s %5s %9s %9s\n' command runs "mean (s)" "min (s)"
read -r plain_mean fastest < <(time_runs "$(command_for)")
printf '%-28s %5s %9s %9s\n' "dlaudit" "$runs" "$plain_mean" "$fastest"
# --json twice: replacing the document of the run before, as a nightly job
# does, and making a new one (the check that the target is no file of the
# board looks at every entry of the drives only when the target exists).
for option in --json "--json, new document" --unseen; do
  case $option in
    --json) run_command=$(command_for --json "$scratch/run.json") ;;
    --json,*) run_command="rm -f $scratch/new.json && $(command_for --json "$scratch/new.json")" ;;
    *) run_command=$(command_for "$option") ;;
  esac
  read -r mean fastest < <(time_runs "$run_command")
  printf '%-28s %5s %9s %9s\n' "dlaudit $option" "$runs" "$mean" "$fastest"
  ratio=$(awk -v a="$mean" -v b="$plain_mean" 'BEGIN { printf "%.2f", a / b }')
  target "$(awk -v r="$ratio" 'BEGIN { print (r <= 1.2 ? "yes" : "no") }')" \
    "dlaudit $option at most 1.2x a plain run on 30,000 files and 10,000 orphans: ${ratio}x"
done

# A million findings: names on no drive, in one listing of drive C.
million=$scratch/million
mkdir -p "$million"
awk 'BEGIN {
  printf "DIR01  NAMES ON NO DRIVE\r\n"
  for (i = 0; i < 1000000; i++) printf "G%07d.ZIP     12  gone\r\n", i
  printf "%c", 26
}' >"$million/DIR01"
printf '\nF\nC\n\n\n' >"$scratch/million-answers"
if [[ -x /usr/bin/time ]]; then
  (cd "$million" && /usr/bin/time -f '%M %e' -o "$scratch/peak" \
    "$bin/dlaudit" --drive C=. --json "$scratch/million.json" <"$scratch/million-answers" \
    >/dev/null) || { echo "dlaudit --json on a million findings failed" >&2; exit 2; }
  read -r peak_kb seconds <"$scratch/peak"
  findings=$(tr -d '\r' <"$million/BBS.ERR" | grep -c 'NOT FOUND ON DISK' || true)
  if ((findings != 1000000)); then
    echo "dlaudit reported $findings findings, not 1,000,000" >&2
    exit 2
  fi
  megabytes=$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
  echo "dlaudit --json, 1,000,000 findings: ${seconds} s, $(du -m "$scratch/million.json" | cut -f1) MB document"
  target "$(awk -v k="$peak_kb" 'BEGIN { print (k * 1024 < 16e6 ? "yes" : "no") }')" \
    "dlaudit --json with 1,000,000 findings under 16 MB peak memory: $megabytes MB"
else
  target no "dlaudit --json with 1,000,000 findings under 16 MB peak memory: not measured (no /usr/bin/time)"
fi
exit "$verdict"
