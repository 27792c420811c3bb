#!/usr/bin/env bash
## The bundled sample board, in both programs and on each target: the report
## and the transcript byte for byte.
source "$(dirname "$0")/lib.bash"

board="$DL_SOURCE_DIR/examples/board"
expected="$DL_SOURCE_DIR/tests/e2e/expected"
drives=(--drive "D=$board/downloads" --drive "E=$board/uploads" --drive "F=$board/system")
findings=("OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK"
  "MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02"
  "GHOST    ZIP  IN E:DIR99 NOT FOUND ON DISK"
  "NEW      ARC  ON DRIVE E NOT FOUND IN DIR"
  "README   TXT  ON DRIVE D NOT FOUND IN DIR")

for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -rf "$scratch/c"
  audit "$program" 'DEF\nF\nD\nE\nF\n' "${drives[@]}"
  expect_status 0
  expect_report "${findings[@]}"
  cmp -s "$scratch/transcript" "$expected/sample_file.txt" ||
    fail "transcript differs: $(diff "$scratch/transcript" "$expected/sample_file.txt" | head -5)"

  ## On the screen the findings stand among the CHECKING lines.
  audit "$program" 'DEF\ns\nD\nE\nF\n' "${drives[@]}"
  expect_status 0
  cmp -s "$scratch/transcript" "$expected/sample_screen.txt" ||
    fail "screen differs: $(diff "$scratch/transcript" "$expected/sample_screen.txt" | head -5)"

  ## On a printer that is a file: CR LF line ends, no end mark, no filler.
  audit "$program" 'DEF\nP\nD\nE\nF\n' "${drives[@]}" --printer "$scratch/printer.out"
  expect_status 0
  printf '%s\r\n' "${findings[@]}" | cmp -s - "$scratch/printer.out" || fail "printer output differs"

  ## Through a spooler command.
  audit "$program" 'DEF\nP\nD\nE\nF\n' "${drives[@]}" --printer "|cat >'$scratch/spooled.out'"
  expect_status 0
  printf '%s\r\n' "${findings[@]}" | cmp -s - "$scratch/spooled.out" || fail "spooled output differs"
done

## A spooler that refuses the job: the run did not succeed.
audit "$DLAUDITM" 'DEF\nP\nD\nE\nF\n' "${drives[@]}" --printer '|cat >/dev/null; exit 3'
expect_status 1
expect_transcript_has "ERROR  25  IN LINE  690 "

## A printer that never takes a byte: Device Timeout at the first report line.
mkfifo "$scratch/never-read"
export DLAUDIT_PRINTER_TIMEOUT=0.3
audit "$DLAUDIT" 'DEF\nP\nD\nE\nF\n' "${drives[@]}" --printer "$scratch/never-read"
expect_status 1
expect_transcript_has "ERROR  24  IN LINE  820 "
[[ ! -e "$scratch/c/BBS.TMP" ]] || fail "BBS.TMP left after the failure"

finish
