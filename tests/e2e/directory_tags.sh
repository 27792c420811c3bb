#!/usr/bin/env bash
## Tags from listing names: DIR07 and DIR7 both tag 7, DIRAB tags 0 (its names
## are not remembered), DIR-1 tags -1; a name listed three times gives two
## duplicate lines; DIR99 on the download drive is checked twice.
source "$(dirname "$0")/lib.bash"

rm -rf "$scratch/c"
files "$scratch/c" A.TXT B.TXT C.TXT D.TXT
listing "$scratch/c/DIR-1" "h" "C.TXT"
listing "$scratch/c/DIR07" "h" "A.TXT" "D.TXT"
listing "$scratch/c/DIR7" "h" "A.TXT" "D.TXT"
listing "$scratch/c/DIRAB" "h" "B.TXT" "B.TXT"
listing "$scratch/c/DIR99" "h" "D.TXT"
# Names without extension need their blanks up to column 12 to give a whole key.
listing "$scratch/c/BBSYSTEM" "h" "C.TXT" "DIR-1        x" "DIR07        x" "DIR7         x" \
  "DIRAB        x" "DIR99        x" "BBSYSTEM     x"

for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -f "$scratch/c/BBS.ERR" "$scratch/c/BBS.TMP"
  audit "$program" 'C\nF\nC\nC\nC\n'
  expect_status 0
  work_file_of "$program"
  expect_report \
    "A        TXT  DUPLICATED IN DIR 7 AND DIR7" \
    "D        TXT  DUPLICATED IN DIR 7 AND DIR7" \
    "D        TXT  DUPLICATED IN DIR 7 AND DIR99" \
    "D        TXT  DUPLICATED IN DIR 99 AND DIR99" \
    "C        TXT  DUPLICATED IN DIR-1 AND BBSYSTEM" \
    "B        TXT  ON DRIVE C NOT FOUND IN DIR" \
    "${work_file[@]}"
  expect_transcript_has "CHECKING C:DIR-1"
  expect_transcript_has "CHECKING C:DIRAB"
done

## A file named DIR alone matches DIR?? but is no listing: no CHECKING line.
## A drive letter typed in lower case stays lower case in the report.
rm -rf "$scratch/c"
files "$scratch/c" DIR NOTE.TXT
audit "$DLAUDITM" 'c\nF\nc\n\n\n'
expect_status 0
grep -qxF "CHECKING c:DIR" "$scratch/transcript" && fail "DIR was checked as a listing"
expect_report "DIR           ON DRIVE c NOT FOUND IN DIR" "NOTE     TXT  ON DRIVE c NOT FOUND IN DIR"

finish
