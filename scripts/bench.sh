#!/usr/bin/env bash
# The benchmark. Builds both programs for Release in build-bench/, makes boards
# of 1,500, 5,000 and 30,000 files in a temporary directory (bench/make-board.sh)
# and times whole scripted runs: dlaudit on every board, dlauditm on the one it
# fits (1,500; on 5,000 it must stop with OVERFLOW). Before timing, each run's
# report is checked against the board's EXPECTED counts.
#   scripts/bench.sh [RUNS [BUILD_DIR]]
#     RUNS       timed runs of each program and board (default 10)
#     BUILD_DIR  time the programs already built there instead
# Times come from hyperfine when it is installed, else from a loop over
# date +%s.%N. Prints a table and the two targets: dlaudit on 1,500 files within
# 3 times dlauditm on the same board; dlaudit on 30,000 files under 2 seconds.
# Exit status: 0 both targets met, 1 a target missed, 2 a run failed or reported
# wrongly.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS [BUILD_DIR]]" >&2; exit 2; }
if (($# >= 2)); then
  bin=$(realpath "$2")
else
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDLAUDIT_TESTS=OFF >&2
  cmake --build build-bench -j "$(nproc)" >&2
  bin=$PWD/build-bench
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# command_for PROGRAM SIZE: the shell command of one whole scripted run, in its
# own work directory as drive C.
command_for() {
  local program=$1 size=$2
  local board=$scratch/board-$size work=$scratch/work-$size-$1
  mkdir -p "$work"
  printf 'cd %q && %q --drive C=. --drive D=%q --drive E=%q --drive F=%q <%q >/dev/null' \
    "$work" "$bin/$program" "$board/downloads" "$board/uploads" "$board/system" "$board/answers"
}

# check_report PROGRAM SIZE: one run; its BBS.ERR must hold the expected counts.
check_report() {
  local program=$1 size=$2
  local status=0
  bash -c "$(command_for "$program" "$size")" || status=$?
  if ((status != 0)); then
    echo "$program on $size files exited with status $status" >&2
    exit 2
  fi
  local report=$scratch/work-$size-$program/BBS.ERR kind count want
  while read -r kind; do
    want=${kind##* }
    kind=${kind% *}
    count=$(tr -d '\032\000' <"$report" | grep -c -- "$kind" || true)
    if [[ "$count" != "$want" ]]; then
      echo "$program on $size files: $count lines '$kind', expected $want" >&2
      exit 2
    fi
  done <"$scratch/board-$size/EXPECTED"
}

# time_runs PROGRAM SIZE: prints "mean min" in seconds over $runs runs.
time_runs() {
  local command
  command=$(command_for "$1" "$2")
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$scratch/times.csv" \
      "$command" >/dev/null
    # command,mean,stddev,median,user,system,min,max: counted from the end,
    # since the command may hold commas.
    awk -F, 'NR == 2 { printf "%.4f %.4f\n", $(NF - 6), $(NF - 1) }' "$scratch/times.csv"
  else
    bash -c "$command"  # warm-up
    local run start end
    for ((run = 0; run < runs; run++)); do
      start=$(date +%s.%N)
      bash -c "$command"
      end=$(date +%s.%N)
      echo "$start $end"
    done | awk '{ t = $2 - $1; sum += t; if (NR == 1 || t < min) min = t }
                END { printf "%.4f %.4f\n", sum / NR, min }'
  fi
}

sizes=(1500 5000 30000)
for size in "${sizes[@]}"; do
  bench/make-board.sh "$scratch/board-$size" "$size"
done

declare -A mean
printf '%-8s %-9s %5s %9s %9s\n' files program runs "mean (s)" "min (s)"
for size in "${sizes[@]}"; do
  programs=(dlaudit)
  ((size <= 1500)) && programs+=(dlauditm)
  for program in "${programs[@]}"; do
    check_report "$program" "$size"
    read -r average fastest < <(time_runs "$program" "$size")
    mean[$program-$size]=$average
    printf '%-8s %-9s %5s %9s %9s\n' "$size" "$program" "$runs" "$average" "$fastest"
  done
done
if cmp -s "$scratch/work-1500-dlaudit/BBS.ERR" "$scratch/work-1500-dlauditm/BBS.ERR"; then
  echo "dlaudit and dlauditm give the same report on 1500 files"
else
  echo "dlaudit and dlauditm give different reports on 1500 files" >&2
  exit 2
fi
status=0
bash -c "$(command_for dlauditm 5000)" || status=$?
if ((status == 3)); then
  echo "dlauditm on 5000 files stops with OVERFLOW (exit status 3), as it must"
else
  echo "dlauditm on 5000 files exited with status $status, not 3 (OVERFLOW)" >&2
  exit 2
fi

verdict=0
ratio=$(awk -v a="${mean[dlaudit-1500]}" -v b="${mean[dlauditm-1500]}" 'BEGIN { printf "%.2f", a / b }')
if awk -v r="$ratio" 'BEGIN { exit !(r <= 3) }'; then result=met; else result=MISSED verdict=1; fi
echo "target: dlaudit on 1500 files at most 3x dlauditm: ${ratio}x, $result"
if awk -v t="${mean[dlaudit-30000]}" 'BEGIN { exit !(t < 2) }'; then result=met; else result=MISSED verdict=1; fi
echo "target: dlaudit on 30000 files under 2 s: ${mean[dlaudit-30000]} s, $result"
exit "$verdict"
