#!/usr/bin/env bash
# The benchmark of --same-content on a FAT image. Makes boards of 5,000 and
# 10,000 files in a temporary directory, each twice: as a host directory and as
# the root directory of a 256 MiB FAT32 image (mkfs.fat's choice of clusters:
# 512 bytes), filled by mcopy. Then times whole scripted runs of
# `dlaudit --same-content` with the board as drive D, every command run twice
# untimed first, so the page cache is warm for all of them.
#   bench/image-content.sh [RUNS [BUILD_DIR]]
#     RUNS       timed runs of each command (default 10)
#     BUILD_DIR  time the dlaudit already built there instead of building it
#                for Release in build-bench/
#
# A board of FILES files: F0000000.ZIP on, sizes from 300 sizes of 512 bytes to
# 16 kB, so that nearly every file shares its size with others and is read
# whole for its hash; one file in 20 a copy of an earlier one, so the report
# must hold a "SAME CONTENT AS" line for each copy and a "NOT FOUND IN DIR"
# line for every file, and the image's report must be the directory's byte for
# byte.
#
# Times are medians, from hyperfine when it is installed (as root the script
# installs it), else from a loop over $EPOCHREALTIME. Targets: at 10,000 files
# the image at most 1.5 times the directory, and the image's time from 5,000 to
# 10,000 files at most 2.3 times.
# Exit status: 0 both targets met, 1 one missed, 2 a run failed or reported
# wrongly.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS [BUILD_DIR]]" >&2; exit 2; }
source scripts/lib/ensure-packages.sh
ensure_packages dosfstools mtools
source bench/lib/programs.bash
bench_programs "$@"
offer_packages hyperfine
PATH=$PATH:/usr/sbin:/sbin
export MTOOLS_SKIP_CHECK=1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'D\nF\n\n\n\n' >"$scratch/answers"
sizes=(5000 10000)

# make_board DIR FILES: the files, and DIR.img holding the same.
make_board() {
  mkdir -p "$1"
  awk -v dir="$1" -v total="$2" 'BEGIN {
    srand(1800)
    for (i = 0; i < 300; i++) pool[i] = 512 + int(rand() * 15872)
    for (i = 0; i < total; i++) {
      of = i
      if (i >= 20 && i % 20 == 0) of = int(rand() * i)
      while (of in copy) of = copy[of]
      if (of != i) copy[i] = of
      size = pool[of % 300]
      text = sprintf("file %07d of the board ", of)
      while (length(text) < size) text = text text
      name = sprintf("%s/F%07d.ZIP", dir, i)
      printf "%s", substr(text, 1, size) >name
      close(name)
    }
  }'
  mkfs.fat -F 32 -C "$1.img" $((256 * 1024)) >/dev/null
  (cd "$1" && mcopy -i "$1.img" -- * ::/)
}

# command_for DRIVE: the shell command of one whole scripted run.
command_for() {
  printf 'cd %q && %q --drive D=%q --same-content <%q >/dev/null' "$scratch/work" "$bin/dlaudit" \
    "$1" "$scratch/answers"
}

# check_report DRIVE FILES: one run; its report must name every file and every
# copy. Leaves the report in $scratch/work/BBS.ERR.
check_report() {
  local status=0 same missing copies=$(($2 / 20 - 1))
  bash -c "$(command_for "$1")" || status=$?
  if ((status != 0)); then
    echo "dlaudit --same-content on $1 exited with status $status" >&2
    exit 2
  fi
  same=$(tr -d '\032\000' <"$scratch/work/BBS.ERR" | grep -c 'SAME CONTENT AS' || true)
  missing=$(tr -d '\032\000' <"$scratch/work/BBS.ERR" | grep -c 'NOT FOUND IN DIR' || true)
  if [[ "$same" != "$copies" || "$missing" != "$2" ]]; then
    echo "$1: $same lines SAME CONTENT AS (expected $copies), $missing NOT FOUND IN DIR" \
      "(expected $2)" >&2
    exit 2
  fi
}

# time_runs COMMAND: prints the median in seconds over $runs runs.
time_runs() {
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 2 --runs "$runs" --export-csv "$scratch/times.csv" "$1" \
      >/dev/null
    # command,mean,stddev,median,user,system,min,max: counted from the end,
    # since the command may hold commas.
    awk -F, 'NR == 2 { printf "%.4f\n", $(NF - 4) }' "$scratch/times.csv"
  else
    bash -c "$1"
    bash -c "$1"
    local run start end
    for ((run = 0; run < runs; run++)); do
      start=$EPOCHREALTIME
      bash -c "$1"
      end=$EPOCHREALTIME
      echo "$start $end"
    done | awk '{ print $2 - $1 }' | sort -g |
      awk '{ t[NR] = $1 } END { printf "%.4f\n", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
  fi
}

mkdir -p "$scratch/work"
echo "making the boards in $scratch ..." >&2
declare -A median
for size in "${sizes[@]}"; do
  board=$scratch/board-$size
  make_board "$board" "$size"
  check_report "$board" "$size"
  mv "$scratch/work/BBS.ERR" "$scratch/directory.err"
  check_report "$board.img" "$size"
  if ! cmp -s "$scratch/directory.err" "$scratch/work/BBS.ERR"; then
    echo "the image of $size files reports otherwise than its directory" >&2
    exit 2
  fi
  median[directory-$size]=$(time_runs "$(command_for "$board")")
  median[image-$size]=$(time_runs "$(command_for "$board.img")")
done

printf '%-40s %5s %10s\n' command runs "median (s)"
for size in "${sizes[@]}"; do
  printf '%-40s %5s %10s\n' "--same-content, $size files, directory" "$runs" \
    "${median[directory-$size]}"
  printf '%-40s %5s %10s\n' "--same-content, $size files, FAT32 image" "$runs" \
    "${median[image-$size]}"
done

verdict=0
target() {  # LIMIT NUMERATOR DENOMINATOR TEXT
  local ratio result=met
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
  awk -v r="$ratio" -v l="$1" 'BEGIN { exit !(r <= l) }' || result=MISSED verdict=1
  echo "target: $4 at most ${1}x: ${ratio}x, $result"
}
target 1.5 "${median[image-10000]}" "${median[directory-10000]}" \
  "--same-content on a 10,000-file FAT32 image against the directory"
target 2.3 "${median[image-10000]}" "${median[image-5000]}" \
  "--same-content on a FAT32 image from 5,000 to 10,000 files"
exit "$verdict"
