#!/usr/bin/env bash
# The benchmark. Builds both programs for Release in build-bench/, makes boards
# of 1,500, 5,000, 30,000 and 32,767 files in a temporary directory
# (bench/make-board.sh) and times whole scripted runs, medians over ROUNDS
# rounds; each round runs every command once, so all of them meet the same
# state of the machine:
#   dlaudit, first run    no BBS.TMP before the run, as for a new user and for
#                         every run after a failure (the failure handler
#                         deletes it)
#   dlaudit, repeat run   BBS.TMP left by the run before
#   dlauditm              where it fits (1,500; on 5,000 it must stop with
#                         OVERFLOW)
#   shell pipeline        bench/shell-audit.sh: the same three checks by find,
#                         awk, sort and join
#   floor                 find of the drives and cat of the listings
# Before timing, every program's report and the pipeline's lines are checked
# against the board's EXPECTED counts and against each other.
#   scripts/bench.sh [ROUNDS [BUILD_DIR]]
#     ROUNDS     timed rounds (default 21)
#     BUILD_DIR  time the programs already built there instead
# Times come from hyperfine, else from a loop over $EPOCHREALTIME less the
# start of an empty shell. Peak memory (maximum resident set) comes from GNU
# time (/usr/bin/time); without it that target counts as not met. As root the
# script installs both (Debian: apt-get install hyperfine time); otherwise it
# says which it runs without.
# Two more boards, timed in the same rounds:
#   1,000,000 findings    one listing naming 1,000,000 files that no drive has,
#                         every one a line of BBS.ERR; against the shell
#                         pipeline on the same listing
#   alternating image     8,192 empty files in the root directory of a FAT32
#                         image, the directory in the order A0000001, Z0000001,
#                         A0000002, Z0000002, ...; against the same files in a
#                         host directory (which lists them in name order)
# Prints Markdown tables and the targets, each met or MISSED, the ratios as
# ratios of the medians with the spread of the rounds' own ratios (the middle
# half of them):
#   a first run at 1,500 files at most 1.0x dlauditm
#   a first run at 30,000 files at most 1.4x the floor and at most 0.8x the
#   shell pipeline
#   1,000,000 findings at most 0.5x the shell pipeline
#   the alternating image at most 2x the same files as a directory
#   a first run within 1.2x a repeat run at every size
#   peak memory at 32,767 files under 16 MB
#   --same-content at most 1.0x jdupes and 1.0x rdfind on four boards, the
#   duplicate sets checked first (bench/duplicate-finders.sh, on boards of its
#   own)
#   --same-content at most 1.3x a cat of the same files (bench/same-content.sh,
#   on a board of its own)
#   --same-content on a 10,000-file FAT32 image at most 1.5x the same files in
#   a directory, and from 5,000 to 10,000 files at most 2.3x
#   (bench/image-content.sh, on boards of their own)
#   --json and --unseen each at most 1.2x a plain run on 30,000 files with
#   10,000 orphans, and --json with 1,000,000 findings under 16 MB peak memory
#   (bench/options.sh, on boards of its own)
#   --archives on 2,000 ZIPs at most 1.5x unzip -tqq of the same files
#   (bench/archives.sh, on a board of its own)
#   --areas on 600 file areas and 25,000 files at most 2x a find of the areas
#   and a cat of their listings (bench/areas.sh, on a board of its own)
#   --fix-plan on 32,767 files at most 1.5x a plain run and at most 3 MB more
#   peak memory (bench/fix-plan.sh, on a board of its own)
# Exit status: 0 every target met, 1 a target missed or not measured, 2 a run
# failed or reported wrongly.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-21}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [ROUNDS [BUILD_DIR]]" >&2; exit 2; }
source scripts/lib/ensure-packages.sh
ensure_packages dosfstools mtools # the alternating image
source bench/lib/programs.bash
bench_programs "$@"
# The timer and the memory meter: installed as root, else the runs go on
# without them (see above).
offer_packages hyperfine time
pipeline=$PWD/bench/shell-audit.sh

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

sizes=(1500 5000 30000)
memory_size=32767
for size in "${sizes[@]}" "$memory_size"; do
  bench/make-board.sh "$scratch/board-$size" "$size"
done

# The findings board: drive D with one file and DIR01, which names 1,000,000
# files that are on no drive; E and F are empty.
findings=$scratch/findings
mkdir -p "$findings/downloads" "$findings/uploads" "$findings/system" "$findings/work"
{
  echo "DIR01  ONE MILLION FILES THAT ARE NOT THERE"
  seq -f 'G%07g.ZIP     1234  not on any drive' 1 1000000
} | sed 's/$/\r/' >"$findings/downloads/DIR01"
: >"$findings/downloads/ONLY.ZIP"
printf 'D\nF\nD\nE\nF\n' >"$findings/answers"

# The alternating image and its files as a directory.
alternating=$scratch/alternating
mkdir -p "$alternating/files" "$alternating/image-work" "$alternating/directory-work"
(cd "$alternating/files" && for i in $(seq -f '%07g' 1 4096); do : >"A$i" && : >"Z$i"; done)
PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 -C "$alternating/board.img" $((64 * 1024)) >/dev/null
(cd "$alternating/files" && for i in $(seq -f '%07g' 1 4096); do echo "A$i" && echo "Z$i"; done |
  MTOOLS_SKIP_CHECK=1 xargs sh -c 'mcopy -i ../board.img "$@" ::/' copy)
printf 'D\nF\nD\nD\nD\n' >"$alternating/answers"

# The commands, by name: NAME-SIZE for NAME in first, repeat, memory, pipeline,
# floor. Each program run has a work directory of its own as drive C.
declare -A command prepare
program_command() {  # PROGRAM SIZE WORK
  local board=$scratch/board-$2
  mkdir -p "$3"
  printf 'cd %q && %q --drive C=. --drive D=%q --drive E=%q --drive F=%q <%q >/dev/null' \
    "$3" "$bin/$1" "$board/downloads" "$board/uploads" "$board/system" "$board/answers"
}
for size in "${sizes[@]}" "$memory_size"; do
  board=$scratch/board-$size
  command[first-$size]=$(program_command dlaudit "$size" "$scratch/first-$size")
  prepare[first-$size]=$(printf 'rm -f %q' "$scratch/first-$size/BBS.TMP")
  command[repeat-$size]=$(program_command dlaudit "$size" "$scratch/repeat-$size")
  command[memory-$size]=$(program_command dlauditm "$size" "$scratch/memory-$size")
  command[pipeline-$size]=$(printf '%q %q %q %q %q' "$pipeline" "$scratch/pipeline-$size.txt" \
    "$board/downloads" "$board/uploads" "$board/system")
  command[floor-$size]=$(printf 'find %q %q %q >/dev/null && cat %q/DIR?? %q %q >/dev/null' \
    "$board/downloads" "$board/uploads" "$board/system" "$board/downloads" \
    "$board/uploads/DIR99" "$board/system/BBSYSTEM")
done

# run NAME: one untimed run; its exit status.
# The two more boards' commands: a first run each.
scripted_run() {  # WORK DRIVE_D ANSWERS [DRIVES...]
  local work=$1 drive=$2 answers=$3
  shift 3
  printf 'cd %q && %q --drive C=. --drive D=%q' "$work" "$bin/dlaudit" "$drive"
  (($# == 0)) || printf ' %q' "$@"
  printf ' <%q >/dev/null' "$answers"
}
command[findings]=$(scripted_run "$findings/work" "$findings/downloads" "$findings/answers" \
  --drive "E=$findings/uploads" --drive "F=$findings/system")
prepare[findings]=$(printf 'rm -f %q' "$findings/work/BBS.TMP")
command[findings-pipeline]=$(printf '%q %q %q %q %q' "$pipeline" "$findings/pipeline.txt" \
  "$findings/downloads" "$findings/uploads" "$findings/system")
command[image]=$(scripted_run "$alternating/image-work" "$alternating/board.img" "$alternating/answers")
prepare[image]=$(printf 'rm -f %q' "$alternating/image-work/BBS.TMP")
command[directory]=$(scripted_run "$alternating/directory-work" "$alternating/files" "$alternating/answers")
prepare[directory]=$(printf 'rm -f %q' "$alternating/directory-work/BBS.TMP")

run() {
  local status=0
  if [[ -n "${prepare[$1]:-}" ]]; then sh -c "${prepare[$1]}"; fi
  sh -c "${command[$1]}" || status=$?
  return "$status"
}

# report_lines FILE: a report's lines without CR, end mark and filler, sorted.
report_lines() { tr -d '\032\000\r' <"$1" | LC_ALL=C sort; }

# check_counts WHAT FILE SIZE: the lines of each kind against EXPECTED.
check_counts() {
  local kind count want
  while read -r kind; do
    want=${kind##* }
    kind=${kind% *}
    count=$(report_lines "$2" | grep -c -- "$kind" || true)
    if [[ "$count" != "$want" ]]; then
      echo "$1 on $3 files: $count lines '$kind', expected $want" >&2
      exit 2
    fi
  done <"$scratch/board-$3/EXPECTED"
}

for size in "${sizes[@]}" "$memory_size"; do
  # Two runs in the repeat directory: the second is a repeat run.
  for name in first repeat repeat pipeline; do
    status=0
    run "$name-$size" || status=$?
    if ((status != 0)); then
      echo "$name run on $size files exited with status $status" >&2
      exit 2
    fi
  done
  check_counts "dlaudit, first run" "$scratch/first-$size/BBS.ERR" "$size"
  check_counts "the shell pipeline" "$scratch/pipeline-$size.txt" "$size"
  if ! cmp -s "$scratch/first-$size/BBS.TMP" "$scratch/repeat-$size/BBS.TMP" ||
    ! cmp -s "$scratch/first-$size/BBS.ERR" "$scratch/repeat-$size/BBS.ERR"; then
    echo "first and repeat runs of dlaudit on $size files leave different files" >&2
    exit 2
  fi
  if [[ "$(report_lines "$scratch/first-$size/BBS.ERR")" != \
    "$(report_lines "$scratch/pipeline-$size.txt")" ]]; then
    echo "dlaudit and the shell pipeline find different things on $size files" >&2
    exit 2
  fi
  status=0
  run "memory-$size" || status=$?
  if ((size <= 1500)); then
    if ((status != 0)) || ! cmp -s "$scratch/first-$size/BBS.ERR" "$scratch/memory-$size/BBS.ERR"; then
      echo "dlauditm on $size files: status $status, or a report unlike dlaudit's" >&2
      exit 2
    fi
  elif ((status != 3)); then
    echo "dlauditm on $size files exited with status $status, not 3 (OVERFLOW)" >&2
    exit 2
  fi
done
echo "reports checked: dlaudit (first and repeat runs), dlauditm and the pipeline agree" >&2

for name in findings findings-pipeline image directory; do
  status=0
  run "$name" || status=$?
  if ((status != 0)); then
    echo "the $name run exited with status $status" >&2
    exit 2
  fi
done
count=$(report_lines "$findings/work/BBS.ERR" | grep -c 'NOT FOUND ON DISK' || true)
if ((count != 1000000)) ||
  [[ "$(report_lines "$findings/work/BBS.ERR")" != "$(report_lines "$findings/pipeline.txt")" ]]; then
  echo "the findings board: $count lines NOT FOUND ON DISK, or a report unlike the pipeline's" >&2
  exit 2
fi
count=$(report_lines "$alternating/image-work/BBS.ERR" | grep -c 'NOT FOUND IN DIR' || true)
if ((count != 8192)) || ! cmp -s "$alternating/image-work/BBS.ERR" "$alternating/directory-work/BBS.ERR" ||
  ! cmp -s "$alternating/image-work/BBS.TMP" "$alternating/directory-work/BBS.TMP"; then
  echo "the alternating image: $count lines NOT FOUND IN DIR, or files unlike the directory's" >&2
  exit 2
fi
echo "reports checked: 1,000,000 findings as the pipeline's, the image's files as the directory's" >&2

names=()
for size in "${sizes[@]}"; do
  names+=("first-$size" "repeat-$size")
  ((size <= 1500)) && names+=("memory-$size")
  names+=("pipeline-$size" "floor-$size")
done
names+=(findings findings-pipeline image directory)

times=$scratch/times
source bench/lib/rounds.bash
time_rounds

declare -A median
while read -r name value; do
  median[$name]=$value
done < <(sort -k1,1 -k2,2g "$times" |
  awk '{ t[$1, ++n[$1]] = $2 }
       END { for (k in n) { m = n[k]; print k, (m % 2 ? t[k, (m + 1) / 2] : (t[k, m / 2] + t[k, m / 2 + 1]) / 2) } }')

# Peak memory of a first run on the largest board the work file takes.
peak_kb=
if [[ -x /usr/bin/time ]]; then
  sh -c "${prepare[first-$memory_size]}"
  (cd "$scratch/first-$memory_size" &&
    /usr/bin/time -f '%M' -o "$scratch/peak" sh -c "exec ${command[first-$memory_size]#*&& }")
  peak_kb=$(tail -n 1 "$scratch/peak")
fi

# spread NAME: the middle half of its rounds' times, "P25-P75 s".
spread() {
  awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g |
    awk '{ t[NR] = $1 } END { printf "%.3f-%.3f s", t[int((NR + 3) / 4)], t[int((3 * NR + 3) / 4)] }'
}
seconds() { awk -v t="${median[$1]}" 'BEGIN { printf "%.3f s", t }'; }
ratio() { awk -v a="${median[$1]}" -v b="${median[$2]}" 'BEGIN { printf "%.2f", a / b }'; }
grouped() { printf '%d' "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }

echo
echo "Times: $timer; ratios from the same rounds."
echo
echo "| board | dlaudit, first run | dlaudit, repeat run | dlauditm | shell pipeline | floor |"
echo "|---|---|---|---|---|---|"
for size in "${sizes[@]}"; do
  memory=OVERFLOW
  ((size <= 1500)) && memory=$(seconds "memory-$size")
  echo "| $(grouped "$size") files | $(seconds "first-$size") | $(seconds "repeat-$size") | $memory |" \
    "$(seconds "pipeline-$size") | $(seconds "floor-$size") |"
done
echo

verdict=0
target() {  # HOLDS TEXT...
  local result=met
  if [[ "$1" != yes ]]; then result=MISSED verdict=1; fi
  echo "target: ${*:2}: $result"
}
holds() { awk "BEGIN { exit !($1) }" && echo yes || echo no; }

echo "| what | dlaudit | against | ratio | rounds' ratios |"
echo "|---|---|---|---|---|"
row() {  # WHAT A B AGAINST
  echo "| $1 | $(seconds "$2") ($(spread "$2")) | $4 $(seconds "$3") ($(spread "$3")) |" \
    "$(ratio "$2" "$3")x | $(round_ratios "$2" "$3") |"
}
row "first run, 1,500 files" first-1500 memory-1500 dlauditm
row "first run, 30,000 files" first-30000 floor-30000 "the floor"
row "first run, 30,000 files" first-30000 pipeline-30000 "the pipeline"
row "1,000,000 findings to BBS.ERR" findings findings-pipeline "the pipeline"
row "the alternating 8,192-file image" image directory "the directory"
echo

r=$(ratio first-1500 memory-1500)
target "$(holds "$r <= 1.0")" \
  "a first run at 1,500 files at most 1.0x dlauditm: ${r}x ($(round_ratios first-1500 memory-1500))"
r=$(ratio first-30000 floor-30000)
target "$(holds "$r <= 1.4")" \
  "a first run at 30,000 files at most 1.4x the floor: ${r}x ($(round_ratios first-30000 floor-30000))"
r=$(ratio first-30000 pipeline-30000)
target "$(holds "$r <= 0.8")" "a first run at 30,000 files at most 0.8x the shell pipeline:" \
  "${r}x ($(round_ratios first-30000 pipeline-30000))"
r=$(ratio findings findings-pipeline)
target "$(holds "$r <= 0.5")" "1,000,000 findings at most 0.5x the shell pipeline:" \
  "${r}x ($(round_ratios findings findings-pipeline))"
r=$(ratio image directory)
target "$(holds "$r <= 2")" "the alternating 8,192-file image at most 2x the directory:" \
  "${r}x ($(round_ratios image directory))"
for size in "${sizes[@]}"; do
  r=$(ratio "first-$size" "repeat-$size")
  target "$(holds "$r <= 1.2")" "first run within 1.2x a repeat run at $(grouped "$size") files: ${r}x"
done
if [[ -n "$peak_kb" ]]; then
  megabytes=$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
  target "$(holds "$peak_kb * 1024 < 16e6")" \
    "peak memory at $(grouped "$memory_size") files under 16 MB: $megabytes MB"
else
  target no "peak memory at $(grouped "$memory_size") files under 16 MB: not measured (no /usr/bin/time)"
fi

# The content checks, on a board of their own (2,000 files, 400 MB).
echo
content=0
bench/same-content.sh 10 "$bin" || content=$?
target "$( ((content == 0)) && echo yes || echo no)" \
  "--same-content at most 1.3x a cat of the same files (bench/same-content.sh)"

# The content checks against the duplicate finders, on boards of their own.
echo
finders=0
bench/duplicate-finders.sh "$rounds" "$bin" || finders=$?
target "$( ((finders == 0)) && echo yes || echo no)" \
  "--same-content at most 1.0x jdupes and rdfind on each board (bench/duplicate-finders.sh)"

# The content checks on FAT32 images (5,000 and 10,000 files).
echo
image=0
bench/image-content.sh 10 "$bin" || image=$?
target "$( ((image == 0)) && echo yes || echo no)" \
  "--same-content on FAT32 images within 1.5x a directory, 2.3x from 5,000 to 10,000 files (bench/image-content.sh)"

# --json and --unseen against a plain run, and the memory of a million findings.
echo
options=0
bench/options.sh "$rounds" "$bin" || options=$?
target "$( ((options == 0)) && echo yes || echo no)" \
  "--json and --unseen within 1.2x a plain run, --json with 1,000,000 findings under 16 MB (bench/options.sh)"

# The archive tests, on a board of their own (2,000 ZIPs).
echo
archives=0
bench/archives.sh 10 "$bin" || archives=$?
target "$( ((archives == 0)) && echo yes || echo no)" \
  "--archives at most 1.5x unzip -tqq of the same ZIPs (bench/archives.sh)"

# --areas on a board of 600 file areas and 25,000 files.
echo
areas=0
bench/areas.sh "$rounds" "$bin" || areas=$?
target "$( ((areas == 0)) && echo yes || echo no)" \
  "--areas on 600 areas and 25,000 files at most 2x the floor (bench/areas.sh)"
# --fix-plan against a plain run, in time and memory.
echo
fix_plan=0
bench/fix-plan.sh 15 "$bin" || fix_plan=$?
target "$( ((fix_plan == 0)) && echo yes || echo no)" \
  "--fix-plan on 32,767 files within 1.5x a plain run and 3 MB more memory (bench/fix-plan.sh)"
exit "$verdict"
