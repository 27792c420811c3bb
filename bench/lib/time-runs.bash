# shellcheck shell=bash
# Sourced by the benchmarks that time one command at a time. Needs $runs (how
# many timed runs) and $scratch (a directory of the benchmark's own).
#   source bench/lib/time-runs.bash

# time_runs COMMAND: prints "mean min" in seconds over $runs runs.
time_runs() {
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 2 --runs "$runs" --export-csv "$scratch/times.csv" "$1" \
      >/dev/null
    # command,mean,stddev,median,user,system,min,max: counted from the end,
    # since the command may hold commas.
    awk -F, 'NR == 2 { printf "%.4f %.4f\n", $(NF - 6), $(NF - 1) }' "$scratch/times.csv"
  else
    bash -c "$1"
    bash -c "$1"  # warm-up
    local run start end
    for ((run = 0; run < runs; run++)); do
      start=$(date +%s.%N)
      bash -c "$1"
      end=$(date +%s.%N)
      echo "$start $end"
    done | awk '{ t = $2 - $1; sum += t; if (NR == 1 || t < min) min = t }
                END { printf "%.4f %.4f\n", sum / NR, min }'
  fi
}
