# shellcheck shell=bash
# Interleaved rounds, for the benchmarks that set commands against each other:
# each round runs every command once, in turn, so that all of them meet the
# same state of the machine. The turn starts one command later each round, so
# that no command always runs first, after the round before, or always after
# the same command: the first of a round meets caches that the last round's
# other boards filled. Sourced; the caller sets
#   names     the commands' names, in the order a round runs them
#   command   an associative array, NAME -> the command (a shell line)
#   prepare   an associative array, NAME -> a shell line run before the
#             command, outside its time (optional, may be empty)
#   rounds    how many rounds count
#   scratch   a directory of the benchmark's own
#   times     the file that gets one "NAME SECONDS" line a command a round
# and then calls time_rounds. $timer says how the rounds were timed.
#   source bench/lib/rounds.bash

if command -v hyperfine >/dev/null; then
  timer="hyperfine, median of $rounds interleaved rounds"
  time_round() {
    local arguments=() name
    for name in "${turn[@]}"; do
      arguments+=(--prepare "${prepare[$name]:-true}" "${command[$name]}")
    done
    hyperfine --style none --runs 1 --export-csv "$scratch/round.csv" "${arguments[@]}" \
      >/dev/null 2>"$scratch/hyperfine.log" || { cat "$scratch/hyperfine.log" >&2; exit 2; }
    # command,mean,stddev,median,user,system,min,max: one run, so the mean is
    # its time; counted from the end, since a command may hold commas.
    awk -F, 'NR > 1 { print $(NF - 6) }' "$scratch/round.csv" |
      paste -d' ' <(printf '%s\n' "${turn[@]}") - >>"$times"
  }
else
  timer="\$EPOCHREALTIME loop, median of $rounds interleaved rounds (hyperfine is not installed)"
  time_round() {
    local name start end shell_start
    start=$EPOCHREALTIME
    sh -c ''
    end=$EPOCHREALTIME
    shell_start=$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')
    for name in "${turn[@]}"; do
      if [[ -n "${prepare[$name]:-}" ]]; then sh -c "${prepare[$name]}"; fi
      start=$EPOCHREALTIME
      sh -c "${command[$name]}" || true
      end=$EPOCHREALTIME
      awk -v n="$name" -v s="$start" -v e="$end" -v z="$shell_start" \
        'BEGIN { t = e - s - z; if (t < 0) t = 0; print n, t }' >>"$times"
    done
  }
fi

# turn_from FIRST: the names in their order from names[FIRST] on, then the
# ones before it, as the array turn.
turn_from() {
  turn=("${names[@]:$1}" "${names[@]:0:$1}")
}

# time_rounds: a warm-up round, not counted, then $rounds rounds, round k
# starting at names[k % ${#names[@]}].
time_rounds() {
  turn_from 0
  time_round
  : >"$times"
  local round
  for ((round = 0; round < rounds; round++)); do
    turn_from $((round % ${#names[@]}))
    time_round
  done
}

# round_ratios_sorted A B: the rounds' own ratios A / B, one a line, ascending.
round_ratios_sorted() {
  awk -v a="$1" -v b="$2" '$1 == a { x[++i] = $2 } $1 == b { y[++j] = $2 }
    END { for (k = 1; k <= i && k <= j; k++) if (y[k] > 0) print x[k] / y[k] }' "$times" | sort -g
}
# round_ratios A B: the middle half of the rounds' own ratios A / B, "P25-P75".
round_ratios() {
  round_ratios_sorted "$1" "$2" |
    awk '{ r[NR] = $1 } END { printf "%.2f-%.2f", r[int((NR + 3) / 4)], r[int((3 * NR + 3) / 4)] }'
}
