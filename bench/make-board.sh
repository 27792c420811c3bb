#!/usr/bin/env bash
# Makes a benchmark board: exactly FILES visible files on three drives, with
# listings that name most of them, some twice, and some files that are not there.
#   bench/make-board.sh DIR FILES
#
# DIR/downloads  drive D: 60% of the files and the listings DIR01..DIRnn (one
#                listing per 300 files, at least 3, at most 98)
# DIR/uploads    drive E: 25% of the files and DIR99, which lists them
# DIR/system     drive F: 15% of the files and BBSYSTEM, which lists them and
#                every listing file
# DIR/answers    the dialogue's answers for these drives: DEF, F, D, E, F
# DIR/EXPECTED   how many lines of each kind the report must hold:
#                  NOT FOUND ON DISK  one name in 50 files, listed but absent
#                  DUPLICATED IN DIR  3% of the files, listed twice
#                  NOT FOUND IN DIR   5% of the files, listed nowhere
#
# Names are a letter and 7 digits, made from the file's number by a
# permutation, so that the drives' name orders interleave and the sort has work
# to do. Listing lines are mostly dotted ("NAME.EXT"), every seventh columnar,
# with comment and continuation lines among them; CR LF line ends and a 0x1A
# end byte, as the board's own tools write them. The same FILES always give the
# same board.
set -euo pipefail

if (($# != 2)) || ! [[ "$2" =~ ^[0-9]+$ ]] || (($2 < 5)); then
  echo "usage: $0 DIR FILES (FILES at least 5)" >&2
  exit 2
fi
dir=$1
total=$2
mkdir -p "$dir/downloads" "$dir/uploads" "$dir/system"
printf 'DEF\nF\nD\nE\nF\n' >"$dir/answers"

# awk prints the path of every data file (touched below) and writes the
# listings and EXPECTED itself.
awk -v dir="$dir" -v total="$total" '
function add(listing, text) { line[listing, count[listing]++] = text }
function entry(listing, name, extension, i, shape) {
  if (shape == "columnar") {
    add(listing, sprintf("%-8s %-3s %7d  %s", name, extension, 1000 + i * 37 % 90000, "columnar line"))
  } else {
    add(listing, sprintf("%-12s %7d  %s", name "." extension, 1000 + i * 37 % 90000, "file " i))
  }
  if (count[listing] % 25 == 0) add(listing, "             continued description of file " i)
  if (count[listing] % 40 == 0) add(listing, "* ---- section " count[listing] " ----")
}
function listing_file(listing) {
  if (listing == 99) return dir "/uploads/DIR99"
  if (listing == 100) return dir "/system/BBSYSTEM"
  return sprintf("%s/downloads/DIR%02d", dir, listing)
}
function write_listing(listing,   file, n) {
  file = listing_file(listing)
  printf "%s  BENCHMARK LISTING\r\n", substr(file, length(file) - (listing == 100 ? 7 : 4)) > file
  for (n = 0; n < count[listing]; n++) printf "%s\r\n", line[listing, n] > file
  printf "%c", 26 > file
  close(file)
}
BEGIN {
  listings = int(total / 300)
  if (listings < 3) listings = 3
  if (listings > 98) listings = 98
  data = total - listings - 2
  letters = "ABCDEFGHKLMNPRSTWZ"
  split("ZIP ARC EXE COM TXT DOC LZH ARJ", extensions, " ")
  missing = 0; duplicated = 0; unlisted = 0
  for (i = 0; i < data; i++) {
    number = i * 7919 % 10000000
    name = substr(letters, i % 18 + 1, 1) sprintf("%07d", number)
    extension = extensions[i % 8 + 1]
    slot = i % 20
    if (slot < 12) { drive = "downloads"; listing = i % listings + 1; again = listing % listings + 1 }
    else if (slot < 17) { drive = "uploads"; listing = 99; again = 99 }
    else { drive = "system"; listing = 100; again = 100 }
    print dir "/" drive "/" name "." extension
    shape = i % 7 == 0 ? "columnar" : "dotted"
    share = int(number / 100) % 100
    if (share < 5) {
      unlisted++
    } else {
      entry(listing, name, extension, i, shape)
      if (share < 8) { entry(again, name, extension, i, "dotted"); duplicated++ }
    }
    if (i % 50 == 0) { entry(listing, sprintf("GONE%04d", i / 50), "ZIP", i, "dotted"); missing++ }
  }
  for (n = 1; n <= listings; n++) add(100, sprintf("DIR%02d         download listing", n))
  add(100, "DIR99         upload listing")
  add(100, "BBSYSTEM      this listing")
  for (n = 1; n <= listings; n++) write_listing(n)
  write_listing(99)
  write_listing(100)
  expected = dir "/EXPECTED"
  print "NOT FOUND ON DISK " missing > expected
  print "DUPLICATED IN DIR " duplicated > expected
  print "NOT FOUND IN DIR " unlisted > expected
  close(expected)
}' | tr '\n' '\0' | xargs -0 touch
