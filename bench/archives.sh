#!/usr/bin/env bash
# The benchmark of --archives. Makes a board of 2,000 ZIPs of the sizes boards
# hold (about 480 MB) in a temporary directory and times a whole scripted run
# of dlaudit with and without --archives against `unzip -tqq` of the same files
# (one unzip for each drive's ZIPs), which tests every member's check value as
# --archives does. Every
# command runs twice untimed first, so the page cache is warm for all of them.
#   bench/archives.sh [RUNS [BUILD_DIR]]
#     RUNS       timed runs of each command (default 10)
#     BUILD_DIR  time the programs already built there instead of building
#                them for Release in build-bench/
#
# The board, drives D (1,500 files) and E (500): each ZIP made by zip -9 of a
# FILE_ID.DIZ and 1 to 6 members taken from a pool of texts (which deflate
# packs to a third or so) and of random bytes (which it stores), so that the
# ZIPs run from a few kB to 1 MB, and 1 in 50 of them is 2-4 MB. Twenty of
# them have one byte of a member changed, and so a bad check value.
# A report must hold a "NOT FOUND IN DIR" line for every file and, with
# --archives, a "DAMAGED ARCHIVE" line for each of the twenty; unzip must find
# fault with the same twenty.
#
# Times come from hyperfine when it is installed (as root the script installs
# it), else from a loop over date +%s.%N. Target: the --archives run at most
# 1.5 times the unzip of the same files.
# Exit status: 0 the target met, 1 missed, 2 a run failed or reported wrongly.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS [BUILD_DIR]]" >&2; exit 2; }
source scripts/lib/ensure-packages.sh
source bench/lib/programs.bash
bench_programs "$@"
ensure_packages zip unzip
offer_packages hyperfine

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
board=$scratch/board
pool=$scratch/pool
mkdir -p "$board"/{D,E} "$pool" "$scratch/work"
printf 'DE\nF\n\n\n\n' >"$scratch/answers"

echo "making the board in $board ..." >&2
# The pool: 40 texts of 2-200 kB from a vocabulary of 500 words, 40 random
# files of 1-130 kB, 10 random files of 2-4 MB.
awk 'BEGIN {
  srand(20)
  for (w = 0; w < 500; w++) {
    word = ""
    for (c = 0; c < 3 + int(rand() * 7); c++) word = word sprintf("%c", 97 + int(rand() * 26))
    words[w] = word
  }
  for (t = 0; t < 40; t++) {
    file = sprintf("'"$pool"'/T%02d.TXT", t)
    size = 2000 + int(rand() * 198000)
    line = ""
    for (n = 0; n < size; ) {
      word = words[int(rand() * rand() * 500)]
      line = line word " "
      if (length(line) > 70) { printf "%s\r\n", line > file; n += length(line) + 2; line = "" }
    }
    close(file)
  }
}'
RANDOM=2000  # the same board every time
for ((n = 0; n < 40; n++)); do
  head -c "$((1000 + RANDOM * 4))" /dev/urandom >"$pool/R$n.BIN"
done
for ((n = 0; n < 10; n++)); do
  head -c "$((2000000 + RANDOM * 60))" /dev/urandom >"$pool/B$n.BIN"
done
mapfile -t small < <(cd "$pool" && ls T*.TXT R*.BIN)

# make_zip PATH NUMBER: a ZIP of a FILE_ID.DIZ and members of the pool.
make_zip() {
  local path=$1 number=$2 members=() count i
  count=$((1 + number % 6))
  for ((i = 0; i < count; i++)); do
    members+=("${small[$(((number * 7 + i * 13) % ${#small[@]}))]}")
  done
  ((number % 50 == 0)) && members+=("B$((number / 50 % 10)).BIN")
  printf 'File number %d of the benchmark\r\nSecond line\r\n' "$number" >"$scratch/file_id.diz"
  # Each member once: the same name twice is one member to zip.
  (cd "$pool" && zip -q -9 -j "$path" "$scratch/file_id.diz" $(printf '%s\n' "${members[@]}" | sort -u))
}
for ((n = 0; n < 2000; n++)); do
  drive=D
  ((n >= 1500)) && drive=E
  make_zip "$board/$drive/F$(printf '%07d' "$n").ZIP" "$n"
done
# Twenty damaged: one byte a third of the way into the file, which lies in a
# member's data in each of them (the reports check that all twenty are found).
damaged=()
for ((n = 37; n < 2000; n += 100)); do
  drive=D
  ((n >= 1500)) && drive=E
  file=$board/$drive/F$(printf '%07d' "$n").ZIP
  offset=$(($(stat -c %s "$file") / 3))
  byte=$(od -An -tu1 -j "$offset" -N1 "$file" | tr -d ' ')
  printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$file" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  damaged+=("$(basename "$file" .ZIP)")
done

# command_for [OPTION]: the shell command of one whole scripted run.
command_for() {
  printf 'cd %q && %q --drive D=%q --drive E=%q %s <%q >/dev/null' "$scratch/work" "$bin/dlaudit" \
    "$board/D" "$board/E" "${1:-}" "$scratch/answers"
}
unzip_command=$(printf 'unzip -tqq %q >/dev/null 2>&1; unzip -tqq %q >/dev/null 2>&1; true' \
  "$board/D/*.ZIP" "$board/E/*.ZIP")

# check_report OPTION: one run; its BBS.ERR must hold a "NOT FOUND IN DIR"
# line for every file and, with --archives, "DAMAGED ARCHIVE" for the twenty.
check_report() {
  local status=0 lines missing found want
  bash -c "$(command_for "$1")" || status=$?
  if ((status != 0)); then
    echo "dlaudit $1 exited with status $status" >&2
    exit 2
  fi
  lines=$(tr -d '\032\000' <"$scratch/work/BBS.ERR")
  missing=$(grep -c 'NOT FOUND IN DIR' <<<"$lines" || true)
  found=$(grep 'ARCHIVE\|NOT READABLE' <<<"$lines" | sed 's/ .*//' | sort | tr '\n' ' ' || true)
  want=""
  [[ -n "$1" ]] && want=$(printf '%s\n' "${damaged[@]}" | sort | tr '\n' ' ')
  if [[ "$missing" != 2000 || "$found" != "$want" ]]; then
    echo "dlaudit $1: $missing lines NOT FOUND IN DIR (expected 2000), archive lines for" \
      "'$found' (expected '$want')" >&2
    exit 2
  fi
  if [[ -n "$1" ]] && [[ $(grep -c 'DAMAGED ARCHIVE' <<<"$lines") != "${#damaged[@]}" ]]; then
    echo "dlaudit $1: not every archive line is DAMAGED ARCHIVE" >&2
    exit 2
  fi
}
check_report ""
check_report --archives
# unzip -tq says of each archive whether it found an error.
faulted=$(for drive in D E; do unzip -tq "$board/$drive/*.ZIP" 2>&1; done |
  grep -c '^At least one error was detected in' || true)
if [[ "$faulted" != "${#damaged[@]}" ]]; then
  echo "unzip found fault with $faulted archives, not ${#damaged[@]}" >&2
  exit 2
fi
bytes=$(du -scb "$board/D" "$board/E" | tail -1 | cut -f1)
echo "board: 2000 ZIPs, $bytes bytes, ${#damaged[@]} damaged; reports checked"

source bench/lib/time-runs.bash

printf '%-22s %5s %9s %9s\n' command runs "mean (s)" "min (s)"
read -r unzip_mean fastest < <(time_runs "$unzip_command")
printf '%-22s %5s %9s %9s\n' "unzip -tqq" "$runs" "$unzip_mean" "$fastest"
read -r plain_mean fastest < <(time_runs "$(command_for)")
printf '%-22s %5s %9s %9s\n' "dlaudit" "$runs" "$plain_mean" "$fastest"
read -r archives_mean fastest < <(time_runs "$(command_for --archives)")
printf '%-22s %5s %9s %9s\n' "dlaudit --archives" "$runs" "$archives_mean" "$fastest"
ratio=$(awk -v a="$archives_mean" -v b="$unzip_mean" 'BEGIN { printf "%.2f", a / b }')
if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }'; then result=met verdict=0; else result=MISSED verdict=1; fi
echo "target: dlaudit --archives at most 1.5x unzip -tqq: ${ratio}x, $result"
exit "$verdict"
