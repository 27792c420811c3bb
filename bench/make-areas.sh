#!/usr/bin/env bash
# Makes a benchmark board of file areas for --areas: AREAS directories holding
# FILES files in all, each with a listing of its own, in every form a listing
# takes, and the areas file that names them.
#   bench/make-areas.sh DIR AREAS FILES
#
# DIR/areas/aNNNN   the areas' directories; area n's listing is FILES.BBS,
#                   laid out by n modulo 4: plain, pcb, bytes, or a
#                   DESCRIPT.ION; every fifth area is written in upper case
#                   in the areas file while the disk has it in lower case
# DIR/areas.txt     the areas file, with a comment and an IGNORE line; the
#                   DESCRIPT.IONs named, every eighth area's form given
# DIR/listings      the listings' paths, one a line, for the floor's cat
# DIR/answers       the dialogue's answer: F
# DIR/EXPECTED      how many lines of each kind the report must hold:
#                     NOT FOUND ON DISK     one name in 50 files, listed but absent
#                     DUPLICATED IN AREA    3% of the files, listed twice
#                     SIZE DIFFERS          one in 100 of the pcb and bytes areas' files
#                     NOT FOUND IN LISTING  5% of the files, listed nowhere
#
# Names are mostly 8.3 in upper case; the bytes and descript areas hold long
# and lower-case names too, some with blanks. Files are empty but for those
# whose listed size differs, which hold 3 bytes. Listing lines end in CR LF,
# LF or CR by area; continuation lines and comments stand among them. The
# same arguments always give the same board.
set -euo pipefail

if (($# != 3)) || ! [[ "$2$3" =~ ^[0-9]+$ ]] || (($2 < 1 || $3 < $2)); then
  echo "usage: $0 DIR AREAS FILES (FILES at least AREAS)" >&2
  exit 2
fi
dir=$1
areas=$2
total=$3
mkdir -p "$dir/areas"
printf 'F\n' >"$dir/answers"
for ((area = 1; area <= areas; area++)); do printf '%s/areas/a%04d\n' "$dir" "$area"; done |
  xargs -d '\n' mkdir -p

# awk writes the listings, the areas file and EXPECTED, and prints each
# file's size and path (made below).
awk -v dir="$dir" -v areas="$areas" -v total="$total" '
function line(area, text) { lines[area, count[area]++] = text }
function entry(area, name, size, i,   form, quoted) {
  form = area % 4
  if (form == 0) {
    line(area, sprintf("%-12s [%d] file %d of area %d", name, i % 9, i, area))
    if (i % 11 == 0) line(area, "\t\tcontinued on a tab")
  } else if (form == 1) {
    line(area, sprintf("%-12s %9s  %02d-%02d-%s  file %d", name, size, i % 12 + 1, i % 28 + 1,
                       i % 3 ? "94" : "102", i))
    if (i % 11 == 0) line(area, sprintf("%31s| continued", ""))
  } else if (form == 2) {
    quoted = index(name, " ") ? "\"" name "\"" : name
    line(area, sprintf("%s  %02d/%02d/2010 %02d:%02d %s  %s Bytes", quoted, i % 12 + 1, i % 28 + 1,
                       i % 12 + 1, i % 60, i % 2 ? "AM" : "PM", size))
    if (i % 11 == 0) line(area, sprintf("%33s%s", "", "continued description"))
  } else {
    quoted = index(name, " ") ? "\"" name "\"" : name
    line(area, sprintf("%s file %d%c%c", quoted, i, 4, 194))
  }
}
function name_of(i, area,   number, j) {
  number = sprintf("%07d", i * 7919 % 10000000)
  j = int(i / areas)
  if (area % 4 >= 2 && j % 5 == 1) return "long name " number ".tar.gz"
  if (area % 4 >= 2 && j % 5 == 2) return "f" number ".zip"
  return substr("ABCDEFGHKLMNPRSTWZ", j % 18 + 1, 1) number "." substr("ZIPARCEXETXTLZH", j % 5 * 3 + 1, 3)
}
function write_listing(area,   file, n, end) {
  file = sprintf("%s/areas/a%04d/%s", dir, area, area % 4 == 3 ? "DESCRIPT.ION" : "FILES.BBS")
  end = area % 3 == 0 ? "\r\n" : area % 3 == 1 ? "\n" : "\r"
  # A header each form takes as a comment: a plain entry line is an entry.
  if (area % 4 == 0) printf "; Files of area %d%s", area, end > file
  else if (area % 4 == 1) printf "%c%c%c%c%s", 201, 205, 205, 187, end > file
  else if (area % 4 == 2) printf "Files of area %d%s", area, end > file
  for (n = 0; n < count[area]; n++) printf "%s%s", lines[area, n], end > file
  if (area % 4 != 3) printf "%c", 26 > file
  close(file)
  print file > (dir "/listings")
}
BEGIN {
  areas_file = dir "/areas.txt"
  print "# the benchmark board: " areas " areas, " total " files" > areas_file
  print "IGNORE 00-INDEX.TXT" > areas_file
  for (area = 1; area <= areas; area++) {
    path = sprintf("areas/a%04d", area)
    system_path[area] = path
    listing = area % 4 == 3 ? " DESCRIPT.ION" : area % 8 == 1 ? " FILES.BBS pcb" : ""
    print (area % 5 == 0 ? toupper(path) : path) listing > areas_file
  }
  close(areas_file)
  missing = 0; duplicated = 0; differs = 0; unlisted = 0
  for (i = 0; i < total; i++) {
    area = i % areas + 1
    name = name_of(i, area)
    share = int(i * 7919 / 13) % 100
    size = 0
    if (area % 4 == 1 || area % 4 == 2) {
      if (share == 50) { size = 3; differs++ }
    }
    print size, dir "/" system_path[area] "/" name
    if (share < 5) { unlisted++; continue }
    listed = share == 50 ? 1234 : size
    entry(area, name, area % 4 == 1 ? sprintf("%'"'"'d", listed) : listed, i)
    if (share >= 5 && share < 8) { entry(area, name, listed, i); duplicated++ }
    if (i % 50 == 0) { entry(area, sprintf("GONE%04d.ZIP", i / 50), 10, i); missing++ }
  }
  for (area = 1; area <= areas; area++) write_listing(area)
  expected = dir "/EXPECTED"
  print "NOT FOUND ON DISK " missing > expected
  print "DUPLICATED IN AREA " duplicated > expected
  print "SIZE DIFFERS " differs > expected
  print "NOT FOUND IN LISTING " unlisted > expected
  close(expected)
}' >"$dir/files"
awk -v dir="$dir" '{ size = $1; sub(/^[^ ]* /, ""); print > (size == 0 ? dir "/empty" : dir "/sized") }' \
  "$dir/files"
: >>"$dir/empty"
: >>"$dir/sized"
xargs -d '\n' touch <"$dir/empty"
while IFS= read -r path; do printf 'abc' >"$path"; done <"$dir/sized"
rm -f "$dir/files" "$dir/empty" "$dir/sized"
