#!/usr/bin/env bash
## The bundled sample board, in both programs and on each target, and with
## drive C searched too: the report and the transcript byte for byte.
source "$(dirname "$0")/lib.bash"

for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -rf "$scratch/c"
  audit "$program" 'DEF\nF\nD\nE\nF\n' "${sample_drives[@]}"
  expect_status 0
  expect_report "${sample_findings[@]}"
  cmp -s "$scratch/transcript" "$sample_file_transcript" ||
    fail "transcript differs: $(diff "$scratch/transcript" "$sample_file_transcript" | head -5)"

  ## Drive C searched as well and the output chosen with "f": the same
  ## transcript but for the drives typed, and dlaudit's work file on C among the
  ## files in no listing, in key order with the other drives' files.
  rm -rf "$scratch/c"
  audit "$program" 'CDEF\nf\nD\nE\nF\n' "${sample_drives[@]}"
  expect_status 0
  work_file_of "$program"
  expect_report "${sample_findings[@]:0:3}" "${work_file[@]}" "${sample_findings[@]:3}"
  sed 's/^ENTER ALL DRIVES TO SEARCH DEF$/ENTER ALL DRIVES TO SEARCH CDEF/' "$sample_file_transcript" |
    cmp -s - "$scratch/transcript" || fail "transcript with drive C differs: $(head -c 300 "$scratch/transcript")"

  ## On the screen the findings stand among the CHECKING lines.
  audit "$program" 'DEF\ns\nD\nE\nF\n' "${sample_drives[@]}"
  expect_status 0
  cmp -s "$scratch/transcript" "$sample_screen_transcript" ||
    fail "screen differs: $(diff "$scratch/transcript" "$sample_screen_transcript" | head -5)"

  ## On a printer that is a file: CR LF line ends, no end mark, no filler.
  audit "$program" 'DEF\nP\nD\nE\nF\n' "${sample_drives[@]}" --printer "$scratch/printer.out"
  expect_status 0
  printf '%s\r\n' "${sample_findings[@]}" | cmp -s - "$scratch/printer.out" || fail "printer output differs"

  ## Through a spooler command.
  audit "$program" 'DEF\nP\nD\nE\nF\n' "${sample_drives[@]}" --printer "|cat >'$scratch/spooled.out'"
  expect_status 0
  printf '%s\r\n' "${sample_findings[@]}" | cmp -s - "$scratch/spooled.out" || fail "spooled output differs"
done

## A spooler that refuses the job: the run did not succeed.
audit "$DLAUDITM" 'DEF\nP\nD\nE\nF\n' "${sample_drives[@]}" --printer '|cat >/dev/null; exit 3'
expect_status 1
expect_transcript_has "ERROR  25  IN LINE  690 "

## A printer that never takes a byte: Device Timeout at the first report line.
mkfifo "$scratch/never-read"
export DLAUDIT_PRINTER_TIMEOUT=0.3
audit "$DLAUDIT" 'DEF\nP\nD\nE\nF\n' "${sample_drives[@]}" --printer "$scratch/never-read"
expect_status 1
expect_transcript_has "ERROR  24  IN LINE  820 "
[[ ! -e "$scratch/c/BBS.TMP" ]] || fail "BBS.TMP left after the failure"

finish
