#!/usr/bin/env bash
## Where the printer may not be: a file inside a mapped drive (the report
## would overwrite the board's files, BBS.TMP or a listing, mid-run) or one of
## the program's own files is refused at start. A spooler that has not ended
## when the run does is waited for up to the time limit, then stopped.
source "$(dirname "$0")/lib.bash"

board() {
  rm -rf "$scratch/c" "$scratch/d"
  files "$scratch/c" A.TXT
  files "$scratch/d" B.TXT
  listing "$scratch/c/DIR01" "header" "A.TXT"
  printf 'old records' >"$scratch/c/BBS.TMP"
}

## Refused: one line on standard error, status 2, the console and the drives
## untouched.
board
ln -s "$scratch/c/DIR01" "$scratch/outside-link"
for program in "$DLAUDIT" "$DLAUDITM"; do
  for target in "$scratch/c/BBS.TMP" "$scratch/c/DIR01" "$scratch/c/NEW.PRN" BBS.ERR DIR01 \
    "$scratch/d/B.TXT" "$scratch/c/../c/dir01" "$scratch/outside-link" \
    "$scratch/transcript" "$program"; do
    before=$(cd "$scratch" && find c d -printf '%p %s %T@\n' | sort && cat c/* d/* | md5sum)
    audit "$program" 'CD\nP\nC\n\n\n' --drive "D=$scratch/d" --printer "$target"
    expect_status 2
    [[ ! -s "$scratch/transcript" ]] || fail "--printer $target: the console was used"
    [[ $(wc -l <"$scratch/stderr") == 1 ]] || fail "--printer $target: $(cat "$scratch/stderr")"
    [[ "$(cd "$scratch" && find c d -printf '%p %s %T@\n' | sort && cat c/* d/* | md5sum)" == "$before" ]] ||
      fail "--printer $target: a drive changed"
  done
done

## Still taken: a file outside the drives, in a directory next to them.
board
audit "$DLAUDITM" 'CD\nP\nC\n\n\n' --drive "D=$scratch/d" --printer "$scratch/report.prn"
expect_status 0
[[ -s "$scratch/report.prn" ]] || fail "nothing printed to a file outside the drives"

## A spooler still running at the end: the run waits for the time limit, then
## stops its whole process group and reports Device Timeout at step 690.
board
rm -f "$scratch/spooler.pids"
# Long enough for the spooler to note its processes on a busy machine.
export DLAUDIT_PRINTER_TIMEOUT=1
audit "$DLAUDIT" 'C\nP\nC\n\n\n' \
  --printer "$(spooler_that_lingers "$scratch/spooler.pids")"
expect_status 1
expect_transcript_has "ERROR  24  IN LINE  690 "
expect_spooler_gone "$scratch/spooler.pids" "after the end"

finish
