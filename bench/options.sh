#!/usr/bin/env bash
# What --json and --unseen cost beside a plain run, and their memory.
#   bench/options.sh [ROUNDS [BUILD_DIR]]
#     ROUNDS     timed rounds (default 21); each round runs every command once,
#                in turn, so that all of them meet the same state of the machine
#     BUILD_DIR  time the programs already built there instead of building
#                them for Release in build-bench/
# On a board of 30,000 files (bench/make-board.sh) with 10,000 orphans, names
# no drive shows (not 8.3 names), spread over its three drives, times dlaudit
# plain, with --json (replacing the document of the run before, and making a
# new one) and with --unseen: the options take what they need from the scan,
# so each stays within 1.2x the plain run (ratios of the medians, with the
# middle half of the rounds' own ratios). Then peak memory (maximum resident
# set, GNU time) on a board of 32,767 files: --json and --unseen each within
# 2 MB of the plain run, and every option at once under 16 MB; and a listing
# of 1,000,000 names that are on no drive, each a finding: dlaudit --json must
# stay under 16 MB however many findings the document holds.
# Times come from hyperfine, else from a loop over $EPOCHREALTIME less the
# start of an empty shell.
# Prints each time and each target, met or MISSED. Exit status: 0 every target
# met, 1 one missed or not measured, 2 a run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-21}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [ROUNDS [BUILD_DIR]]" >&2; exit 2; }
source scripts/lib/ensure-packages.sh
source bench/lib/programs.bash
bench_programs "$@"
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

# The commands, timed in the same rounds.
names=(plain json new-json unseen)
declare -A command prepare label
command[plain]=$(command_for)
command[json]=$(command_for --json "$scratch/run.json")
command[new-json]=$(command_for --json "$scratch/new.json")
prepare[new-json]="rm -f $scratch/new.json"
command[unseen]=$(command_for --unseen)
label[plain]="dlaudit"
label[json]="dlaudit --json"
label[new-json]="dlaudit --json, new document"
label[unseen]="dlaudit --unseen"

times=$scratch/times
source bench/lib/rounds.bash
time_rounds

# median NAME; spread NAME: the middle half of its rounds' times.
median() {
  awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g |
    awk '{ t[NR] = $1 } END { printf "%.4f", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
spread() {
  awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g |
    awk '{ t[NR] = $1 } END { printf "%.4f-%.4f", t[int((NR + 3) / 4)], t[int((3 * NR + 3) / 4)] }'
}

verdict=0
target() {  # HOLDS TEXT
  local result=met
  if [[ "$1" != yes ]]; then result=MISSED verdict=1; fi
  echo "target: $2: $result"
}

echo "Times: $timer, on 30,000 files and 10,000 orphans."
printf '%-30s %10s %17s\n' command "median (s)" "middle half (s)"
for name in "${names[@]}"; do
  printf '%-30s %10s %17s\n' "${label[$name]}" "$(median "$name")" "$(spread "$name")"
done
plain_median=$(median plain)
for name in json new-json unseen; do
  ratio=$(awk -v a="$(median "$name")" -v b="$plain_median" 'BEGIN { printf "%.2f", a / b }')
  target "$(awk -v r="$ratio" 'BEGIN { print (r <= 1.2 ? "yes" : "no") }')" \
    "${label[$name]} at most 1.2x a plain run: ${ratio}x ($(round_ratios "$name" plain))"
done

# peak_kb DIRECTORY OPTION...: the maximum resident set of dlaudit with
# OPTION... on the board in DIRECTORY, run from there (its drive C), so that a
# fix plan reaches every listing.
peak_kb() {
  local board=$1
  shift
  (cd "$board" && /usr/bin/time -f '%M' -o "$scratch/peak" "$bin/dlaudit" --drive C=. \
    --drive D=downloads --drive E=uploads --drive F=system "$@" <"$board/answers" \
    >/dev/null 2>"$scratch/peak.err") || { cat "$scratch/peak.err" >&2; exit 2; }
  tail -n 1 "$scratch/peak"
}
megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }'; }

# Memory at 32,767 files, the most a board may hold.
largest=$scratch/largest
bench/make-board.sh "$largest" 32767
if [[ -x /usr/bin/time ]]; then
  plain_kb=$(peak_kb "$largest")
  json_kb=$(peak_kb "$largest" --json "$scratch/largest.json")
  unseen_kb=$(peak_kb "$largest" --unseen)
  all_kb=$(peak_kb "$largest" --json "$scratch/largest.json" --unseen --same-content --empty \
    --fold-case --strict --archives --fix-plan "$scratch/largest.diff")
  echo "peak memory at 32,767 files: plain $(megabytes "$plain_kb") MB, --json $(megabytes "$json_kb") MB," \
    "--unseen $(megabytes "$unseen_kb") MB, every option $(megabytes "$all_kb") MB"
  for option in json unseen; do
    kb=${option}_kb
    target "$(awk -v k="${!kb}" -v p="$plain_kb" 'BEGIN { print ((k - p) * 1024 <= 2e6 ? "yes" : "no") }')" \
      "dlaudit --$option at 32,767 files within 2 MB of a plain run: +$(megabytes $((${!kb} - plain_kb))) MB"
  done
  target "$(awk -v k="$all_kb" 'BEGIN { print (k * 1024 <= 16e6 ? "yes" : "no") }')" \
    "every option at once at 32,767 files at most 16 MB: $(megabytes "$all_kb") MB"
else
  target no "memory at 32,767 files: not measured (no /usr/bin/time)"
fi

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
