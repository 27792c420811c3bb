#!/usr/bin/env bash
# The three checks of the audit done by a shell pipeline, as a yardstick for the
# benchmark: the catalogue from find, the listings' keys from awk, both sorted
# and joined.
#   bench/shell-audit.sh REPORT DOWNLOADS UPLOADS SYSTEM
#
# DOWNLOADS, UPLOADS and SYSTEM are the directories of drives D, E and F, all
# three searched; the download listings DIR?? are on D, DIR99 on E, BBSYSTEM on
# F. REPORT gets the lines the program would write, grouped by kind:
#   KEY  IN D:DIR02 NOT FOUND ON DISK
#   KEY  DUPLICATED IN DIR 1 AND DIR02
#   KEY  ON DRIVE E NOT FOUND IN DIR
# Listing lines are read as the program reads them: the first line is a
# header, lines starting with a blank, "*" or a byte above 127 name nothing,
# the data end at the first 0x1A, and the key comes from the first 12 columns,
# dotted ("NAME.EXT") or columnar. Names on disk are taken as they are; a board
# made by bench/make-board.sh has only valid upper-case 8.3 names.
set -euo pipefail
export LC_ALL=C

if (($# != 4)); then
  echo "usage: $0 REPORT DOWNLOADS UPLOADS SYSTEM" >&2
  exit 2
fi
report=$1 downloads=$2 uploads=$3 system=$4

# "KEY|DRIVE", sorted by key.
catalogue() {
  {
    find "$downloads" -maxdepth 1 -type f -printf 'D|%f\n'
    find "$uploads" -maxdepth 1 -type f -printf 'E|%f\n'
    find "$system" -maxdepth 1 -type f -printf 'F|%f\n'
  } | awk -F'|' '{
    dot = index($2, ".")
    if (dot) { name = substr($2, 1, dot - 1); extension = substr($2, dot + 1) }
    else { name = $2; extension = "" }
    printf "%-8s %-3s|%s\n", name, extension, $1
  }' | sort -t'|' -k1,1
}

# "KEY|ORDER|LISTING NAME|TAG" for every naming line, sorted by key and then by
# the order the program reads them in.
listed() {
  local listings=() name
  for name in "$downloads"/DIR??; do [[ -f "$name" ]] && listings+=("$name"); done
  [[ -f "$uploads/DIR99" ]] && listings+=("$uploads/DIR99")
  [[ -f "$system/BBSYSTEM" ]] && listings+=("$system/BBSYSTEM")
  ((${#listings[@]} > 0)) || return 0
  awk -v downloads="$downloads" -v uploads="$uploads" '
    FNR == 1 {
      file = FILENAME; sub(/.*\//, "", file)
      dir = substr(FILENAME, 1, length(FILENAME) - length(file) - 1)
      drive = dir == downloads ? "D" : dir == uploads ? "E" : "F"
      listing = drive ":" file
      tag = file == "BBSYSTEM" ? 100 : substr(file, 4) + 0
      ended = 0
      next
    }
    ended { next }
    {
      line = $0
      end = index(line, "\032")
      if (end) { line = substr(line, 1, end - 1); ended = 1 }
      sub(/\r$/, "", line)
      gsub(/\000/, "", line)
      first = substr(line, 1, 1)
      if (line == "" || first == " " || first == "*" || first > "\177") next
      head = substr(line, 1, 12)
      dot = index(head, ".")
      if (dot) { key = sprintf("%-8s %s", substr(head, 1, dot - 1), substr(head, dot + 1, 3)) }
      else { key = substr(line, 1, 8) " " substr(line, 10, 3) }
      printf "%s|%09d|%s|%d\n", key, ++order, listing, tag
    }' "${listings[@]}" | sort -t'|' -k1,1 -k2,2
}

# join pairs every listed line with its catalogue entry; a key on one side only
# is a file not on disk or not in any listing.
join -t'|' -a1 -a2 -e '' -o 0,1.2,2.2,2.3,2.4 <(catalogue) <(listed) |
  awk -F'|' '
    $2 == "" { print $1 "  IN " $4 " NOT FOUND ON DISK"; next }
    $3 == "" { print $1 "  ON DRIVE " $2 " NOT FOUND IN DIR"; next }
    {
      if ($1 == previous) print $1 "  DUPLICATED IN DIR " tag " AND " substr($4, 3)
      previous = $1; tag = $5
    }' >"$report"
