#!/usr/bin/env bash
## How runs end: answers that run out (status 4, "*Break*", the work file kept,
## BBS.ERR complete), an empty catalogue, and the memory program's OVERFLOW.
source "$(dirname "$0")/lib.bash"

## The answers end after the output choice: the next prompt ends the run.
rm -rf "$scratch/c"
files "$scratch/c" A.TXT
audit "$DLAUDIT" 'C\nF\n'
expect_status 4
expect_transcript_has "*Break*"
[[ -f "$scratch/c/BBS.TMP" ]] || fail "BBS.TMP removed by the end of input"
expect_report

## No answers at all.
audit "$DLAUDITM" ''
expect_status 4
expect_transcript_has "ENTER ALL DRIVES TO SEARCH "
expect_transcript_has "*Break*"

## The reader of the transcript goes away: the run goes on and its report is
## complete.
rm -rf "$scratch/c"
files "$scratch/c" A.TXT B.TXT
status=0
(cd "$scratch/c" && (printf 'C\n'; sleep 0.5; printf 'F\nC\n\n\n') | "$DLAUDIT" | head -c 1 >/dev/null;
  exit "${PIPESTATUS[1]}") || status=$?
expect_status 0
expect_report "A        TXT  ON DRIVE C NOT FOUND IN DIR" "B        TXT  ON DRIVE C NOT FOUND IN DIR" \
  "$work_file_finding"

## An empty drive list: every listed name is not on disk, in both programs.
for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -rf "$scratch/c"
  mkdir -p "$scratch/c"
  listing "$scratch/c/DIR01" "h" "MODEM.DOC   4096 notes"
  audit "$program" '\nF\nC\n\n\n'
  expect_status 0
  expect_report "MODEM    DOC  IN C:DIR01 NOT FOUND ON DISK"
done

## 1500 files fit the memory catalogue; the 1501st stops the run.
rm -rf "$scratch/c" "$scratch/d"
mkdir -p "$scratch/c" "$scratch/d"
(cd "$scratch/d" && seq -f 'F%04g.DAT' 1 1500 | xargs touch)
audit "$DLAUDITM" 'D\nF\nD\n\n\n' --drive "D=$scratch/d"
expect_status 0
[[ $(tr -cd '\n' <"$scratch/c/BBS.ERR" | wc -c) == 1500 ]] || fail "1500 files not all reported"
rm -f "$scratch/c/BBS.ERR"
touch "$scratch/d/F1501.DAT"
audit "$DLAUDITM" 'D\nF\nD\n\n\n' --drive "D=$scratch/d"
expect_status 3
expect_transcript_has "OVERFLOW"
expect_transcript_lacks "SORTING"
[[ ! -e "$scratch/c/BBS.ERR" ]] || fail "a report exists after OVERFLOW"

## The work file takes 32767 entries; the 32768th file stops dlaudit the same way.
rm -rf "$scratch/d" "$scratch/c"
mkdir -p "$scratch/c" "$scratch/d"
(cd "$scratch/d" && seq -f 'F%05g' 1 32768 | xargs touch)
audit "$DLAUDIT" 'D\nF\nD\n\n\n' --drive "D=$scratch/d"
expect_status 3
expect_transcript_has "OVERFLOW"
[[ ! -e "$scratch/c/BBS.ERR" ]] || fail "a report exists after OVERFLOW"

finish
