#!/usr/bin/env bash
# --same-content against the duplicate finders a sysop would use instead,
# jdupes and rdfind (from Debian; as root the script installs them), on four
# boards made in a temporary directory:
#   copies      2,000 files of about 400 MB, 10 % of them copies
#               (bench/lib/copies-board.bash), drives D, E, F and G
#   small       30,000 files of 64 bytes to 8 KiB, 10 % of them copies,
#               drives D, E and F
#   start       8,000 files of 32 KiB that differ in their first bytes, and
#               80 copies among them, drives D and E
#   end         the same, differing only in their last 8 bytes
# On each board the duplicate sets come first: dlaudit's SAME CONTENT lines,
# jdupes' and rdfind's sets must be the same sets of files. Then interleaved
# rounds, each running every command once (hyperfine, one run of each), warm
# cache (a round untimed first). The finders get their defaults for finding
# duplicates, recursive over the drive directories and deleting nothing:
# jdupes -r -q, rdfind -dryrun true. dlaudit runs the whole scripted audit
# with --same-content.
#   bench/duplicate-finders.sh [ROUNDS [BUILD_DIR]]
#     ROUNDS     timed rounds (default 11)
#     BUILD_DIR  time the dlaudit already built there instead of building it
#                for Release in build-bench/
# Prints, per board, the medians with the middle half of the rounds' times,
# and the targets, met or MISSED: dlaudit at most 1.0x jdupes and at most 1.0x
# rdfind on each board (ratios of the medians, with the middle half of the
# rounds' own ratios).
# Exit status: 0 every target met, 1 one missed or not measured, 2 a run failed
# or the sets differ.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-11}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [ROUNDS [BUILD_DIR]]" >&2; exit 2; }
source scripts/lib/ensure-packages.sh
source bench/lib/programs.bash
bench_programs "$@"
offer_packages hyperfine jdupes rdfind
for tool in hyperfine jdupes rdfind; do
  if ! command -v "$tool" >/dev/null; then
    echo "target MISSED: no $tool, so dlaudit is not measured against the finders"
    exit 1
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source bench/lib/copies-board.bash

# make_files BOARD PLAN: one file a line of PLAN, "NAME SIZE FORM [OF]": FORM
# "random" (SIZE random bytes), "start" (the bytes of the board's base file
# with its number in the first 8), "end" (the same in the last 8), "copy" of
# OF. Perl writes them all, far faster than a process per file.
make_files() {
  perl -e '
    my ($board, $plan) = @ARGV;
    open(my $random, "<", "/dev/urandom") or die;
    read($random, my $base, 1 << 20);
    open(my $lines, "<", $plan) or die;
    while (<$lines>) {
      my ($name, $size, $form, $of) = split;
      my $bytes;
      if ($form eq "random") { read($random, $bytes, $size) }
      elsif ($form eq "copy") { open(my $in, "<", "$board/$of") or die; local $/; $bytes = <$in> }
      else {
        my $number = sprintf("%08d", $.);
        $bytes = substr($base, 0, $size);
        substr($bytes, $form eq "start" ? 0 : $size - 8, 8) = $number;
      }
      open(my $out, ">", "$board/$name") or die "$board/$name";
      print $out $bytes;
    }' "$1" "$2"
}

boards=(copies small start end)
declare -A drives
mkdir -p "$scratch"/{copies,small/{D,E,F},start/{D,E},end/{D,E},work}
echo "making the boards in $scratch ..." >&2
make_copies_board "$scratch/copies" "$scratch/copies.plan"
drives[copies]="D E F G"
awk 'BEGIN {
  srand(30000)
  for (i = 0; i < 27000; i++) {
    name[i] = sprintf("%s/S%07d.DAT", substr("DEF", i % 3 + 1, 1), i)
    print name[i], 64 + int(rand() * 8129), "random"
  }
  for (i = 0; i < 3000; i++) printf "%s/K%07d.DAT 0 copy %s\n", substr("DEF", i % 3 + 1, 1), i, name[int(rand() * 27000)]
}' >"$scratch/small.plan"
make_files "$scratch/small" "$scratch/small.plan"
drives[small]="D E F"
for form in start end; do
  awk -v form="$form" 'BEGIN {
    for (i = 0; i < 7920; i++) print (i % 2 ? "E" : "D") "/" sprintf("F%07d.ZIP", i), 32768, form
    for (i = 0; i < 80; i++) printf "E/C%07d.ZIP 0 copy %s/F%07d.ZIP\n", i, (i * 97 % 7920) % 2 ? "E" : "D", i * 97 % 7920
  }' >"$scratch/$form.plan"
  make_files "$scratch/$form" "$scratch/$form.plan"
  drives[$form]="D E"
done

# The commands of one board; each prints nothing.
dlaudit_command() {
  local board=$1 drive options=() letters
  letters=$(tr -d ' ' <<<"${drives[$board]}")
  for drive in ${drives[$board]}; do options+=(--drive "$drive=$scratch/$board/$drive"); done
  printf 'cd %q && printf %q | %q --drive C=. %s --same-content >/dev/null' "$scratch/work" \
    "$letters\nF\n\n\n\n" "$bin/dlaudit" "${options[*]}"
}
jdupes_command() { printf 'cd %q && jdupes -r -q %s >%q' "$scratch/$1" "${drives[$1]}" "$scratch/jdupes.out"; }
rdfind_command() {
  printf 'cd %q && rdfind -dryrun true -outputname %q %s >/dev/null' "$scratch/$1" \
    "$scratch/rdfind.out" "${drives[$1]}"
}

# The duplicate sets, one a line, the paths sorted in it and the lines sorted.
dlaudit_sets() {
  # "NAME     EXT  ON DRIVE E SAME CONTENT AS NAME     EXT ON DRIVE D"
  tr -d '\032\000' <"$scratch/work/BBS.ERR" | tr -d '\r' | grep -a 'SAME CONTENT AS' |
    awk 'function path(key, drive,    name, extension) {
      name = substr(key, 1, 8); extension = substr(key, 10, 3)
      sub(/ +$/, "", name); sub(/ +$/, "", extension)
      return drive "/" name (extension == "" ? "" : "." extension)
    }
    { copy = path(substr($0, 1, 12), substr($0, 24, 1))
      first = path(substr($0, 42, 12), substr($0, 64, 1))
      set[first] = set[first] " " copy }
    END { for (f in set) print f set[f] }'
}
jdupes_sets() { awk 'NF == 0 { if (line != "") print line; line = ""; next } { line = line " " $0 } END { if (line != "") print line }' "$scratch/jdupes.out"; }
rdfind_sets() {
  # duptype id depth size device inode priority name: the id is the set's,
  # negative for all but the first of it.
  awk '/^#/ { next } { id = $2 < 0 ? -$2 : $2; set[id] = set[id] " " $8 } END { for (i in set) print set[i] }' \
    "$scratch/rdfind.out"
}
canonical() { awk '{ n = split($0, p, " "); line = ""; for (i = 1; i <= n; i++) q[i] = p[i]
  # insertion sort of the few paths of a set
  for (i = 2; i <= n; i++) { v = q[i]; for (j = i - 1; j >= 1 && q[j] > v; j--) q[j + 1] = q[j]; q[j + 1] = v }
  for (i = 1; i <= n; i++) line = line (i > 1 ? " " : "") q[i]; print line }' | sort; }

verdict=0
times=$scratch/times
: >"$times"
for board in "${boards[@]}"; do
  bash -c "$(dlaudit_command "$board")" || { echo "dlaudit failed on $board" >&2; exit 2; }
  bash -c "$(jdupes_command "$board")" || true  # jdupes exits 1 when it finds none... or some
  bash -c "$(rdfind_command "$board")" || { echo "rdfind failed on $board" >&2; exit 2; }
  dlaudit_sets | canonical >"$scratch/sets.dlaudit"
  jdupes_sets | canonical >"$scratch/sets.jdupes"
  rdfind_sets | canonical >"$scratch/sets.rdfind"
  for tool in jdupes rdfind; do
    if ! cmp -s "$scratch/sets.dlaudit" "$scratch/sets.$tool"; then
      echo "$board: dlaudit's duplicate sets differ from $tool's:" >&2
      diff "$scratch/sets.dlaudit" "$scratch/sets.$tool" | head -5 >&2
      exit 2
    fi
  done
  echo "$board: $(find "$scratch/$board" -type f | wc -l) files," \
    "$(du -sb "$scratch/$board" | cut -f1) bytes, $(wc -l <"$scratch/sets.dlaudit") duplicate sets, the same in all three"

  names=(dlaudit jdupes rdfind)
  arguments=()
  for name in "${names[@]}"; do arguments+=("$("${name}_command" "$board")"); done
  for ((round = 0; round <= rounds; round++)); do
    hyperfine --style none --runs 1 --export-csv "$scratch/round.csv" "${arguments[@]}" \
      >/dev/null 2>"$scratch/hyperfine.log" || { cat "$scratch/hyperfine.log" >&2; exit 2; }
    # Round 0 warms the cache and is not counted.
    ((round > 0)) || continue
    awk -F, 'NR > 1 { print $(NF - 6) }' "$scratch/round.csv" |
      paste -d' ' <(printf "$board-%s\n" "${names[@]}") - >>"$times"
  done
done

median() { awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g | awk '{ t[NR] = $1 } END { print (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'; }
spread() {
  awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g |
    awk '{ t[NR] = $1 } END { printf "%.3f-%.3f", t[int((NR + 3) / 4)], t[int((3 * NR + 3) / 4)] }'
}
# round_ratios A B (bench/lib/rounds.bash); its rounds are this script's own,
# a board's after another's.
source bench/lib/rounds.bash

echo
echo "Times: hyperfine, median of $rounds interleaved rounds (middle half of the rounds in brackets)."
echo
echo "| board | dlaudit --same-content | jdupes -r -q | rdfind -dryrun true |"
echo "|---|---|---|---|"
for board in "${boards[@]}"; do
  printf '| %s |' "$board"
  for name in dlaudit jdupes rdfind; do
    printf ' %.3f s (%s) |' "$(median "$board-$name")" "$(spread "$board-$name")"
  done
  echo
done
echo
for board in "${boards[@]}"; do
  for tool in jdupes rdfind; do
    ratio=$(awk -v a="$(median "$board-dlaudit")" -v b="$(median "$board-$tool")" 'BEGIN { printf "%.2f", a / b }')
    if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.0) }'; then result=met; else result=MISSED verdict=1; fi
    echo "target $result: $board, dlaudit --same-content at most 1.0x $tool: ${ratio}x" \
      "(rounds' ratios $(round_ratios "$board-dlaudit" "$board-$tool"))"
  done
done
exit "$verdict"
