#!/usr/bin/env bash
## A listing that is there but may not be read is reported "CAN'T OPEN" and
## skipped, as a missing one is; the audit goes on with the next listing.
source "$(dirname "$0")/lib.bash"

rm -rf "$scratch/c"
files "$scratch/c" A.TXT B.TXT C.TXT
listing "$scratch/c/DIR01" "header" "A.TXT"
listing "$scratch/c/DIR02" "header" "B.TXT"
listing "$scratch/c/DIR03" "header" "C.TXT" "GONE.ZIP"
listing "$scratch/c/DIR99" "header" "B.TXT"
listing "$scratch/c/BBSYSTEM" "header" "DIR01        x" "DIR02        x" "DIR03        x" \
  "DIR99        x" "BBSYSTEM     x"
chmod 000 "$scratch/c/DIR02" "$scratch/c/DIR99"

## Between two readable download listings, and as the upload listing.
for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -f "$scratch/c/BBS.ERR" "$scratch/c/BBS.TMP"
  audit_unprivileged "$program" 'C\nF\nC\nC\nC\n'
  expect_status 0
  expect_transcript_lacks "ERROR"
  for line in "CHECKING C:DIR02" "CAN'T OPEN C:DIR02" "CHECKING C:DIR03" "CHECKING C:DIR99" \
    "CAN'T OPEN C:DIR99" "CHECKING C:BBSYSTEM"; do
    expect_transcript_has "$line"
  done
  work_file_of "$program"
  expect_report "GONE     ZIP  IN C:DIR03 NOT FOUND ON DISK" \
    "B        TXT  ON DRIVE C NOT FOUND IN DIR" "${work_file[@]}"
done

finish
