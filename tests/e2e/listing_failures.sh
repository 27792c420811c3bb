#!/usr/bin/env bash
## Listings that are missing, malformed, empty or odd: the ones the audit
## survives, and the one that ends it with an ERROR line.
source "$(dirname "$0")/lib.bash"

board() {
  rm -rf "$scratch/c"
  files "$scratch/c" A.TXT
  listing "$scratch/c/DIR01" "header" "A.TXT       the one file"
}

## A missing DIR99 and a missing BBSYSTEM: both skipped with CAN'T OPEN, the
## final pass still runs.
for program in "$DLAUDIT" "$DLAUDITM"; do
  board
  audit "$program" 'C\nF\nC\nC\nC\n'
  expect_status 0
  expect_transcript_has "CHECKING C:DIR99"
  expect_transcript_has "CAN'T OPEN C:DIR99"
  expect_transcript_has "CHECKING C:BBSYSTEM"
  expect_transcript_has "CAN'T OPEN C:BBSYSTEM"
  work_file_of "$program"
  expect_report "${work_file[@]}" "DIR01         ON DRIVE C NOT FOUND IN DIR"
done

## A two-letter upload reply is a malformed name: ERROR 52 at step 1170; the
## work file is removed and BBS.ERR is complete.
for program in "$DLAUDIT" "$DLAUDITM"; do
  board
  listing "$scratch/c/DIR02" "header" "GONE.ZIP    not on disk"
  audit "$program" 'C\nF\nC\nCD\nC\n'
  expect_status 1
  expect_transcript_has "ERROR  52  IN LINE  1170 "
  expect_report "GONE     ZIP  IN C:DIR02 NOT FOUND ON DISK"
  [[ ! -e "$scratch/c/BBS.TMP" ]] || fail "BBS.TMP left after the ERROR line"
done

## The keyboard as upload listing: its first line is read from the keyboard,
## and the end-of-input test on a device is code 5 at step 1190.
board
audit "$DLAUDITM" 'C\nF\nC\nKYBD\n\nheader typed\n'
expect_status 1
expect_transcript_has "CHECKING KYBD:DIR99"
expect_transcript_has "ERROR  5  IN LINE  1190 "

## Empty listings are listings without lines; an overlong name before a dot
## is looked up as it stands; odd bytes never stop the audit.
board
: >"$scratch/c/DIR02"
printf '\x1aanything after the end mark\r\n' >"$scratch/c/DIR03"
printf 'header\r\nABCDEFGHI.TX long name\r\n\0\0A.TXT\0   nul bytes vanish\rB.TXT\nLF stays in line\r\n\x80BOX skipped\r\n%0300d\r\nLAST.ONE no line end' 0 \
  >"$scratch/c/DIR04"
audit "$DLAUDITM" 'C\nF\nC\n\n\n'
expect_status 0
expect_transcript_has "CHECKING C:DIR02"
expect_transcript_has "CHECKING C:DIR03"
expect_transcript_lacks "ERROR"
expect_report "ABCDEFGHI TX  IN C:DIR04 NOT FOUND ON DISK" \
  "A        TXT  DUPLICATED IN DIR 1 AND DIR04" \
  "B        TXT  IN C:DIR04 NOT FOUND ON DISK" \
  "00000000 000  IN C:DIR04 NOT FOUND ON DISK" \
  "00000000 000  IN C:DIR04 NOT FOUND ON DISK" \
  "LAST     ONE  IN C:DIR04 NOT FOUND ON DISK" \
  "DIR01         ON DRIVE C NOT FOUND IN DIR" \
  "DIR02         ON DRIVE C NOT FOUND IN DIR" \
  "DIR03         ON DRIVE C NOT FOUND IN DIR" \
  "DIR04         ON DRIVE C NOT FOUND IN DIR"

## A download reply that makes no valid search pattern ("C:*.*" gives
## "C:*.*:DIR??", a second colon) finds no listing: no CHECKING line, no
## message, and the run goes on with the upload and system listings.
for reply in 'C:*.*' 'C:*' 'C:DIR*/'; do
  board
  audit "$DLAUDITM" "C\\nF\\n$reply\\nC\\nC\\n"
  expect_status 0
  [[ $(grep CHECKING "$scratch/transcript") == $'CHECKING C:DIR99\nCHECKING C:BBSYSTEM' ]] ||
    fail "$reply: checked $(grep CHECKING "$scratch/transcript" | head -3)"
  expect_transcript_lacks "ERROR"
  expect_transcript_has "CAN'T OPEN C:DIR99"
  expect_report "A        TXT  ON DRIVE C NOT FOUND IN DIR" "DIR01         ON DRIVE C NOT FOUND IN DIR"
done

finish
