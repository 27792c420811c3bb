#!/usr/bin/env bash
## The typical run: two drives, two download listings, one file listed twice,
## one listed file missing, one file on disk in no listing.
source "$(dirname "$0")/lib.bash"

board() {
  rm -rf "$scratch/c" "$scratch/d"
  mkdir -p "$scratch/c"
  files "$scratch/c" MODEM.DOC
  files "$scratch/d" NEW.ARC
  listing "$scratch/c/DIR01" "DIR01 COMMUNICATIONS" "MODEM.DOC   4096 terminal notes"
  listing "$scratch/c/DIR02" "DIR02 UTILITIES" "MODEM.DOC   4096 terminal notes" "OLD.ZIP     1200 an old archive"
}

for program in "$DLAUDIT" "$DLAUDITM"; do
  board
  audit "$program" 'CD\nf\nC\n\n\n' --drive "D=$scratch/d"
  expect_status 0
  common=("MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02"
    "OLD      ZIP  IN C:DIR02 NOT FOUND ON DISK")
  tail=()
  if [[ "$program" == "$DLAUDIT" ]]; then
    # The work file is made on C before the scan, so it is catalogued too.
    tail+=("BBS      TMP  ON DRIVE C NOT FOUND IN DIR")
  fi
  tail+=("DIR01         ON DRIVE C NOT FOUND IN DIR"
    "DIR02         ON DRIVE C NOT FOUND IN DIR"
    "NEW      ARC  ON DRIVE D NOT FOUND IN DIR")
  expect_report "${common[@]}" "${tail[@]}"
  expect_transcript_has "CHECKING C:DIR01"
  expect_transcript_has "CHECKING C:DIR02"
  expect_transcript_has "OUTPUT TO PRINTER, FILE (BBS.ERR), OR SCREEN? (P/F/S) F"
  expect_transcript_lacks "ERROR"
done

finish
