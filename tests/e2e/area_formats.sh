#!/usr/bin/env bash
## The forms of an area's listing, each with literal lines of its variants,
## found by the form auto: PCBoard's columns, a later system's "Bytes" lines,
## plain lines with download counters, a DESCRIPT.ION; the same listing with
## CR LF, LF and CR line ends gives the same findings; and the JSON document
## of such a run.
source "$(dirname "$0")/lib.bash"
command -v jq >/dev/null || skip "jq is not installed"

board=$scratch/board
rm -rf "$board"
mkdir -p "$board"/{pcb,bytes,plain,descript}

# PCBoard: the size ends at column 21 or 22, a date of the year 2002 written
# 07-23-102, descriptions continued after "|"; a box-drawing header.
printf 'x%.0s' {1..202} >"$board/pcb/PKZ204G.EXE"
printf 'x%.0s' {1..45} >"$board/pcb/TREK.ARC"
files "$board/pcb" ARJ.EXE UNLISTED.TXT
{
  printf '\xc9\xcd\xcd\xcd\xcd\xbb\r\n'
  printf 'PKZ204G.EXE       202  07-23-102 PKZip 2.04g\r\n'
  printf '                              | the archiver\r\n'
  printf '                              | of the time\r\n'
  printf 'TREK.ARC            46  01-02-92  Star Trek, listed one byte long\r\n'
  printf 'ARJ.EXE           27K  03-01-93  rounded\r\n'
  printf 'GONE.ZIP        1,024  03-01-93  not there\r\n\x1a'
} >"$board/pcb/FILES.BBS"

# Bytes lines, descriptions continued after 33 blanks; long names in quotes.
printf 'x%.0s' {1..112} >"$board/bytes/SETUP.EXE"
files "$board/bytes" "Long Name.zip" notes.txt
{
  printf 'Files of this area\r\n'
  printf 'SETUP.EXE  12/15/2010 06:34 PM  112 Bytes\r\n'
  printf '%33sthe setup program\r\n' ''
  printf '"Long Name.zip"  01/02/1999 11:05 AM  14 Bytes\r\n'
  printf '%33sa long name\r\n' ''
  printf 'gone.txt  01/02/1999 11:05 AM  1,000 Bytes\r\n'
} >"$board/bytes/FILES.BBS"

# Plain lines with [0] counters, descriptions continued on a tab.
files "$board/plain" MODEM.DOC README.TXT
{
  printf 'MODEM.DOC   [0] terminal notes\r\n'
  printf '\tfor the modem\r\n'
  printf '\t\tand more\r\n'
  printf 'README.TXT  [12] read me\r\n'
  printf 'MISSING.ZIP [3] not there\r\n'
  printf -- '-----\r\n'
} >"$board/plain/FILES.BBS"

# 4DOS's DESCRIPT.ION: quoted long names, 0x04 then the program's own bytes.
files "$board/descript" "My Doc.txt" b.txt $'\x8eBER.TXT'
{
  printf '"My Doc.txt" minutes of the meeting\x04\xc2\r\n'
  printf 'b.txt notes\r\n'
  printf '\x8eBER.TXT a name in code page 437\r\n'
  printf '"Gone Doc.txt" not there\x04\x01\r\n'
} >"$board/descript/DESCRIPT.ION"

printf 'pcb\nbytes\nplain\ndescript DESCRIPT.ION\n' >"$board/areas.txt"

report=("TREK     ARC  IN AREA 1 SIZE DIFFERS: LISTED 46, ON DISK 45"
  "GONE     ZIP  IN AREA 1 NOT FOUND ON DISK"
  "gone     txt  IN AREA 2 NOT FOUND ON DISK"
  "MISSING  ZIP  IN AREA 3 NOT FOUND ON DISK"
  "\"Gone Doc.txt\"  IN AREA 4 NOT FOUND ON DISK"
  "UNLISTED TXT  IN AREA 1 NOT FOUND IN LISTING"
  "notes    txt  IN AREA 2 NOT FOUND IN LISTING")

for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -rf "$scratch/c"
  audit "$program" 'F\n' --areas "$board/areas.txt" --json "$scratch/run.json"
  expect_status 0
  expect_report "${report[@]}"
done

## The document: each area with its form as read and its entries, and each
## finding with its area.
got=$(jq -c '.areas' "$scratch/run.json")
want="[{\"number\":1,\"path\":\"pcb\",\"listing\":\"$board/pcb/FILES.BBS\",\"format\":\"pcb\","
want+="\"result\":\"checked\",\"naming_lines\":4},"
want+="{\"number\":2,\"path\":\"bytes\",\"listing\":\"$board/bytes/FILES.BBS\",\"format\":\"bytes\","
want+="\"result\":\"checked\",\"naming_lines\":3},"
want+="{\"number\":3,\"path\":\"plain\",\"listing\":\"$board/plain/FILES.BBS\",\"format\":\"plain\","
want+="\"result\":\"checked\",\"naming_lines\":3},"
want+="{\"number\":4,\"path\":\"descript\",\"listing\":\"$board/descript/DESCRIPT.ION\","
want+="\"format\":\"descript\",\"result\":\"checked\",\"naming_lines\":4}]"
[[ "$got" == "$want" ]] || fail "JSON areas: $got"
got=$(jq -c '.findings[0]' "$scratch/run.json")
want="{\"kind\":\"size_differs\",\"key\":\"TREK     ARC\",\"area\":1,"
want+="\"listing\":\"$board/pcb/FILES.BBS\",\"line\":5,\"listed_size\":46,\"disk_size\":45,"
want+="\"host_name\":\"TREK.ARC\",\"text\":\"TREK     ARC  IN AREA 1 SIZE DIFFERS: LISTED 46, ON DISK 45\"}"
[[ "$got" == "$want" ]] || fail "JSON size_differs: $got"
got=$(jq -r '.findings[] | "\(.area) \(.kind)"' "$scratch/run.json" | paste -sd,)
[[ "$got" == "1 size_differs,1 not_found_on_disk,2 not_found_on_disk,3 not_found_on_disk,4 not_found_on_disk,1 not_found_in_dir,2 not_found_in_dir" ]] ||
  fail "JSON areas of the findings: $got"
got=$(jq -c '.findings[] | select(.kind == "not_found_in_dir" and .area == 2)' "$scratch/run.json")
[[ "$got" == '{"kind":"not_found_in_dir","key":"notes    txt","area":2,"host_name":"notes.txt","text":"notes    txt  IN AREA 2 NOT FOUND IN LISTING"}' ]] ||
  fail "JSON not_found_in_dir: $got"

## One listing with CR LF, LF or CR line ends: the same findings, the same
## document but for the listing's bytes.
rm -rf "$board"
mkdir -p "$board/area"
files "$board/area" MODEM.DOC TREK.ARC NEW.ZIP
lines=("MODEM.DOC   [0] notes" "$(printf '\tcontinued')" "OLD.ZIP     [1] gone" "TREK.ARC    [2] game"
  "MODEM.DOC   [0] again")
printf 'area\n' >"$board/areas.txt"
for end in '\r\n' '\n' '\r'; do
  : >"$board/area/FILES.BBS"
  for line in "${lines[@]}"; do printf "%s$end" "$line" >>"$board/area/FILES.BBS"; done
  for program in "$DLAUDIT" "$DLAUDITM"; do
    audit "$program" 'F\n' --areas "$board/areas.txt"
    expect_status 0
    expect_report "OLD      ZIP  IN AREA 1 NOT FOUND ON DISK" \
      "MODEM    DOC  DUPLICATED IN AREA 1 AND AREA 1" "NEW      ZIP  IN AREA 1 NOT FOUND IN LISTING"
  done
done


## A name that the listing ends with bytes of code 0, as a listing padded to
## fixed-length records has, is not the name of the file without them, long
## name or 8.3 name: it is not on disk, and the file is not in the listing;
## a longer name beside them leaves room for such names in the catalogue.
rm -rf "$board"
mkdir -p "$board/area"
files "$board/area" setup-program.exe PADDED.ZIP the-longest-name-of-this-area.txt
{
  printf 'setup-program.exe\0\0 the setup\r\nPADDED.ZIP\0 padded\r\n'
  printf 'the-longest-name-of-this-area.txt listed\r\n'
} >"$board/area/FILES.BBS"
printf 'area\n' >"$board/areas.txt"
for program in "$DLAUDIT" "$DLAUDITM"; do
  audit "$program" 'F\n' --areas "$board/areas.txt"
  expect_status 0
  expect_report "setup-program.exe??  IN AREA 1 NOT FOUND ON DISK" "PADDED.ZIP?  IN AREA 1 NOT FOUND ON DISK" \
    "PADDED   ZIP  IN AREA 1 NOT FOUND IN LISTING" "setup-program.exe  IN AREA 1 NOT FOUND IN LISTING"
done

finish
