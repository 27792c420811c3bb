# shellcheck shell=bash
# Sourced by the benchmarks of the content checks: the board of 2,000 files
# and about 400 MB with 10 % copies.
#   source bench/lib/copies-board.bash
#   make_copies_board BOARD PLAN
# makes BOARD/{D,E,F,G} and writes the plan to PLAN, one file a line: "new
# NAME SIZE", "near NAME OF" (the bytes of OF but its last), "copy NAME OF".
#   drives D and F  1,350 and 450 files: sizes from 1 kB to 320 kB, and 20 of
#                   2-5 MB; 40 % of them take their size from 300 sizes, so
#                   most of those share it with files of other bytes, and 30
#                   pairs share their size and all their bytes but the last
#   drives E and G  150 and 50 copies of files of D and F (10 % of the
#                   board), of some files two or three copies
# The same plan always; the bytes are random.

make_copies_board() {
  local board=$1 plan=$2 kind name what
  mkdir -p "$board"/{D,E,F,G}
  awk 'function part(originals, copies, big, near, from, to, first,    i, size, of, last) {
    shared = int(originals * 0.4)
    for (i = first; i < first + originals - near; i++) {
      if (i < first + big) size = 2000000 + int(rand() * 3000000)
      else if (i < first + big + shared) size = pool[int(rand() * 300)]
      else size = 1000 + int(rand() * 319000)
      name[i] = sprintf("%s/F%07d.ZIP", from, i)
      print "new", name[i], size
    }
    for (i = 0; i < near; i++) printf "near %s/N%07d.ZIP %s\n", from, first + i, name[first + big + shared + i]
    for (i = 1; i <= copies; i++) {
      # Every tenth copy is of the file copied just before, so some files have
      # three copies; the first few copies are of the big files.
      if (i <= 5) of = first + i - 1
      else if (i % 10 == 0) of = last
      else of = first + int(rand() * (originals - near))
      last = of
      printf "copy %s/C%07d.ZIP %s\n", to, first + i, name[of]
    }
  }
  BEGIN {
    srand(1400)
    for (i = 0; i < 300; i++) pool[i] = 1000 + int(rand() * 319000)
    part(1350, 150, 15, 20, "D", "E", 1)
    part(450, 50, 5, 10, "F", "G", 5000)
  }' >"$plan"
  while read -r kind name what; do
    case $kind in
      new) { head -c "$((what - 1))" /dev/urandom; printf 'A'; } >"$board/$name" ;;
      near) { head -c "$(($(stat -c %s "$board/$what") - 1))" "$board/$what"; printf 'B'; } >"$board/$name" ;;
      copy) cp "$board/$what" "$board/$name" ;;
    esac
  done <"$plan"
}
