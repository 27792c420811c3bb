#!/usr/bin/env bash
# The benchmark of --areas. Makes a board of 600 file areas and 25,000 files in
# a temporary directory (bench/make-areas.sh) and times whole scripted runs of
# `dlaudit --areas` against the floor: a find of the areas and a cat of their
# listings, in interleaved rounds, so both meet the same state of the machine.
#   bench/areas.sh [ROUNDS [BUILD_DIR]]
#     ROUNDS     timed rounds (default 21)
#     BUILD_DIR  time the programs already built there instead of building
#                them for Release in build-bench/
# Before timing, dlaudit's report (first and repeat runs) must hold the lines
# of each kind the board's EXPECTED counts, and dlauditm must stop with
# OVERFLOW (status 3). Times come from hyperfine when it is installed (as root
# the script installs it), else from a loop over $EPOCHREALTIME.
# Target: the run at most 2x the floor.
# Exit status: 0 the target met, 1 missed, 2 a run failed or reported wrongly.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-21}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [ROUNDS [BUILD_DIR]]" >&2; exit 2; }
source scripts/lib/ensure-packages.sh
source bench/lib/programs.bash
bench_programs "$@"
offer_packages hyperfine

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
board=$scratch/board
echo "making 600 areas of 25,000 files in $board ..." >&2
bench/make-areas.sh "$board" 600 25000
mkdir -p "$scratch/work" "$scratch/memory"

# One run. The timed one is a first run: the work file is removed before it,
# as after a failure, outside the time (as scripts/bench.sh does).
run_of() {  # PROGRAM WORK
  printf 'cd %q && %q --areas %q <%q >/dev/null' "$2" "$bin/$1" "$board/areas.txt" \
    "$board/answers"
}
fresh=$(printf 'rm -f %q' "$scratch/work/BBS.TMP")
first="$fresh && $(run_of dlaudit "$scratch/work")"
floor=$(printf 'find %q >/dev/null && xargs -d %q cat <%q >/dev/null' "$board/areas" '\n' \
  "$board/listings")

for attempt in first repeat; do
  status=0
  sh -c "$first" || status=$?
  [[ $attempt == repeat ]] && { status=0; sh -c "$(run_of dlaudit "$scratch/work")" || status=$?; }
  if ((status != 0)); then
    echo "dlaudit --areas ($attempt run) exited with status $status" >&2
    exit 2
  fi
  while read -r kind; do
    want=${kind##* }
    kind=${kind% *}
    count=$(tr -d '\032\000\r' <"$scratch/work/BBS.ERR" | grep -c -- "$kind" || true)
    if [[ "$count" != "$want" ]]; then
      echo "dlaudit --areas ($attempt run): $count lines '$kind', expected $want" >&2
      exit 2
    fi
  done <"$board/EXPECTED"
done
status=0
sh -c "$(run_of dlauditm "$scratch/memory")" || status=$?
if ((status != 3)); then
  echo "dlauditm --areas on 25,000 files exited with status $status, not 3 (OVERFLOW)" >&2
  exit 2
fi
echo "report checked: $(tr '\n' ',' <"$board/EXPECTED" | sed 's/,$//; s/,/, /g')" >&2

names=(dlaudit floor)
declare -A command=([dlaudit]=$(run_of dlaudit "$scratch/work") [floor]=$floor)
declare -A prepare=([dlaudit]=$fresh [floor]=true)
times=$scratch/times
source bench/lib/rounds.bash
time_rounds

# median NAME and its spread (lowest, highest).
stats() {
  awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g |
    awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2;
                              printf "%.4f %.4f %.4f\n", m, t[1], t[NR] }'
}
read -r run_median run_low run_high < <(stats dlaudit)
read -r floor_median floor_low floor_high < <(stats floor)
echo "Times: $timer."
echo
echo "| 600 areas, 25,000 files | median | spread |"
echo "|---|---|---|"
echo "| dlaudit --areas | $run_median s | $run_low-$run_high s |"
echo "| floor (find of the areas, cat of their listings) | $floor_median s | $floor_low-$floor_high s |"
ratio=$(awk -v a="$run_median" -v b="$floor_median" 'BEGIN { printf "%.2f", a / b }')
verdict=0
if awk -v r="$ratio" 'BEGIN { exit !(r <= 2) }'; then result=met; else result=MISSED verdict=1; fi
echo "target: dlaudit --areas on 600 areas and 25,000 files at most 2x the floor: ${ratio}x, $result"
exit "$verdict"
