#!/usr/bin/env bash
# What --fix-plan costs beside a plain run, in time and in memory.
#   bench/fix-plan.sh [ROUNDS [BUILD_DIR]]
#     ROUNDS     timed rounds (default 15)
#     BUILD_DIR  time the programs already built there instead of building
#                them for Release in build-bench/
# On a board of 32,767 files (bench/make-board.sh), audited from the directory
# that holds it so that the plan mends what it finds (about 1,600 lines added
# to DIR99, 650 removed), times dlaudit plain and with --fix-plan, each round
# running both once, and takes the peak memory of each (maximum resident set,
# GNU time, the least of three runs). Targets: the plan's run at most 1.5x the
# plain run (the median of the rounds' ratios) and at most 3 MB more memory.
# Prints each time and each target, met or MISSED. Exit status: 0 every target
# met, 1 one missed or not measured, 2 a run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-15}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [ROUNDS [BUILD_DIR]]" >&2; exit 2; }
source scripts/lib/ensure-packages.sh
source bench/lib/programs.bash
bench_programs "$@"
offer_packages hyperfine time

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bench/make-board.sh "$scratch/board" 32767
mkdir -p "$scratch/board/work"

command_for() {  # OPTION...: dlaudit on the board, from the directory that holds it
  printf 'cd %q && %q --drive C=work --drive D=downloads --drive E=uploads --drive F=system %s <answers >/dev/null 2>&1' \
    "$scratch/board" "$bin/dlaudit" "$*"
}
plain=$(command_for)
plan=$(command_for --fix-plan plan.diff)
# The same with no plan there before: a new file is held to the board's files
# by its directory alone, an old one by a look at every drive's entries.
fresh="rm -f $(printf %q "$scratch/board/fresh.diff") && $(command_for --fix-plan fresh.diff)"

# A run of each, checked: the plan mends, and the report is the plain run's.
for command in "$plain" "$plan"; do
  status=0
  bash -c "$command" || status=$?
  if ((status != 0)); then
    echo "a run exited with status $status: $command" >&2
    exit 2
  fi
  checked=$((${checked:-0} + 1))
  cp "$scratch/board/work/BBS.ERR" "$scratch/report-$checked"
done
if ! cmp -s "$scratch/report-1" "$scratch/report-2" || ! grep -q '^+' "$scratch/board/plan.diff"; then
  echo "the plan's run reports otherwise than the plain run, or plans nothing" >&2
  exit 2
fi

names=(plain plan fresh)
declare -A command=([plain]=$plain [plan]=$plan [fresh]=$fresh)
declare -A prepare=()
times=$scratch/times
source bench/lib/rounds.bash
time_rounds

# median NAME, spread NAME ("P25-P75").
median() { awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g | awk '{ t[NR] = $1 } END { print (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'; }
spread() { awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g | awk '{ t[NR] = $1 } END { printf "%.3f-%.3f s", t[int((NR + 3) / 4)], t[int((3 * NR + 3) / 4)] }'; }
# ratio_of NAME: the median of the rounds' own ratios NAME / plain;
# spread_of NAME: their middle half.
ratio_of() {
  round_ratios_sorted "$1" plain |
    awk '{ r[NR] = $1 } END { printf "%.2f", (NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2) }'
}
spread_of() { round_ratios "$1" plain; }
ratio=$(ratio_of plan)
ratio_spread=$(spread_of plan)

verdict=0
target() {  # HOLDS TEXT
  local result=met
  if [[ "$1" != yes ]]; then result=MISSED verdict=1; fi
  echo "target: $2: $result"
}

printf '%-24s %6s %10s %16s\n' command rounds "median (s)" "P25-P75"
printf '%-24s %6s %10.3f %16s\n' "dlaudit" "$rounds" "$(median plain)" "$(spread plain)"
printf '%-24s %6s %10.3f %16s\n' "dlaudit --fix-plan" "$rounds" "$(median plan)" "$(spread plan)"
printf '%-24s %6s %10.3f %16s\n' "  the same, a new plan" "$rounds" "$(median fresh)" "$(spread fresh)"
echo "a new plan: $(ratio_of fresh)x a plain run (rounds' ratios $(spread_of fresh))"
target "$(awk -v r="$ratio" 'BEGIN { print (r <= 1.5 ? "yes" : "no") }')" \
  "--fix-plan at most 1.5x a plain run on 32,767 files: ${ratio}x (rounds' ratios $ratio_spread)"

if [[ -x /usr/bin/time ]]; then
  peak() {  # OPTION...: the least maximum resident set of three runs, in KB
    local run kb least=
    for run in 1 2 3; do
      (cd "$scratch/board" && /usr/bin/time -f '%M' -o "$scratch/peak" "$bin/dlaudit" --drive C=work \
        --drive D=downloads --drive E=uploads --drive F=system "$@" <answers >/dev/null 2>&1)
      kb=$(tail -n 1 "$scratch/peak")
      if [[ -z "$least" ]] || ((kb < least)); then least=$kb; fi
    done
    echo "$least"
  }
  plain_kb=$(peak)
  plan_kb=$(peak --fix-plan plan.diff)
  megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }'; }
  echo "peak memory: dlaudit $(megabytes "$plain_kb") MB, with --fix-plan $(megabytes "$plan_kb") MB"
  target "$(awk -v a="$plan_kb" -v b="$plain_kb" 'BEGIN { print ((a - b) * 1024 <= 3e6 ? "yes" : "no") }')" \
    "--fix-plan at most 3 MB more memory than a plain run: +$(megabytes $((plan_kb - plain_kb))) MB"
else
  target no "--fix-plan at most 3 MB more memory than a plain run: not measured (no /usr/bin/time)"
fi
exit "$verdict"
