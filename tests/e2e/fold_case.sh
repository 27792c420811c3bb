#!/usr/bin/env bash
## --fold-case: listing lines in any case find the files on disk, and the
## report shows the keys in upper case, as they were looked up. Without it,
## names compare exactly.
source "$(dirname "$0")/lib.bash"

board() {
  rm -rf "$scratch/c"
  files "$scratch/c" MODEM.DOC NEW.ARC KERMIT.EXE
  listing "$scratch/c/DIR01" "header" "modem.doc   4096 terminal notes" "Kermit.Exe  file transfer" \
    "gone.zip    not on disk"
  listing "$scratch/c/DIR02" "header" "MODEM.DOC   again" "new      arc columnar, lower case" \
    "caf"$'\x82'".txt   code page 437 letters stay"
}

for program in "$DLAUDIT" "$DLAUDITM"; do
  board
  audit "$program" 'C\nF\nC\n\n\n' --fold-case
  expect_status 0
  work_file_of "$program"
  expect_report "GONE     ZIP  IN C:DIR01 NOT FOUND ON DISK" \
    "MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02" \
    "CAF"$'\x82'"     TXT  IN C:DIR02 NOT FOUND ON DISK" \
    "${work_file[@]}" \
    "DIR01         ON DRIVE C NOT FOUND IN DIR" \
    "DIR02         ON DRIVE C NOT FOUND IN DIR"

  board
  audit "$program" 'C\nF\nC\n\n\n'
  expect_status 0
  expect_report "modem    doc  IN C:DIR01 NOT FOUND ON DISK" \
    "Kermit   Exe  IN C:DIR01 NOT FOUND ON DISK" \
    "gone     zip  IN C:DIR01 NOT FOUND ON DISK" \
    "new      arc  IN C:DIR02 NOT FOUND ON DISK" \
    "caf"$'\x82'"     txt  IN C:DIR02 NOT FOUND ON DISK" \
    "${work_file[@]}" \
    "DIR01         ON DRIVE C NOT FOUND IN DIR" \
    "DIR02         ON DRIVE C NOT FOUND IN DIR" \
    "KERMIT   EXE  ON DRIVE C NOT FOUND IN DIR" \
    "NEW      ARC  ON DRIVE C NOT FOUND IN DIR"
done

finish
