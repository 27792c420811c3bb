#!/usr/bin/env bash
## --unix-lines: a lone LF also ends a listing line, as CR and CR LF do, so a
## listing that reached Linux reads as the same listing with CR LF. Without it
## the listing is read as the listing rules say, marked "line_ends":"lf" in
## the document, and a --strict run ends with status 6.
source "$(dirname "$0")/lib.bash"
command -v jq >/dev/null || skip "jq is not installed"

answers='C\nF\nC\n\n\n'

# board LINE_END: drive C with A.TXT and B.TXT, and DIR01 naming A.TXT and a
# file that is not there, its lines ended by LINE_END, then 0x1A.
board() {
  rm -rf "$scratch/c"
  files "$scratch/c" A.TXT B.TXT
  printf "DIR01  header$1A.TXT       one$1GONE.TXT    two$1\032" >"$scratch/c/DIR01"
}

for program in "$DLAUDIT" "$DLAUDITM"; do
  work_file_of "$program"
  board '\r\n'
  audit "$program" "$answers"
  expect_status 0
  cp "$scratch/c/BBS.ERR" "$scratch/crlf.err"
  expect_report "GONE     TXT  IN C:DIR01 NOT FOUND ON DISK" "B        TXT  ON DRIVE C NOT FOUND IN DIR" \
    "${work_file[@]}" "DIR01         ON DRIVE C NOT FOUND IN DIR"

  ## The same listing with lone LFs, read with --unix-lines: the same report,
  ## byte for byte, and --strict has nothing against it.
  board '\n'
  audit "$program" "$answers" --unix-lines --strict
  expect_status 0
  cmp -s "$scratch/c/BBS.ERR" "$scratch/crlf.err" || fail "--unix-lines gives another report"

  ## Without it the header line holds the whole listing: no file is named.
  board '\n'
  audit "$program" "$answers" --strict --json "$scratch/run.json"
  expect_status 6
  expect_report "A        TXT  ON DRIVE C NOT FOUND IN DIR" "B        TXT  ON DRIVE C NOT FOUND IN DIR" \
    "${work_file[@]}" "DIR01         ON DRIVE C NOT FOUND IN DIR"
  got=$(jq -c '[.listings[], .end]' "$scratch/run.json")
  [[ $got == '[{"name":"C:DIR01","result":"checked","naming_lines":0,"line_ends":"lf"},{"how":"normal","exit_status":6}]' ]] ||
    fail "document: $got"
  board '\n'
  audit "$program" "$answers"
  expect_status 0

  ## One lone LF inside a line of a CR LF listing is one too; a listing of CR
  ## LF lines has no "line_ends".
  printf 'DIR01\r\nA.TXT  one\ntwo\r\n\032' >"$scratch/c/DIR01"
  audit "$program" "$answers" --strict --json "$scratch/run.json"
  expect_status 6
  [[ $(jq -r '.listings[0].line_ends' "$scratch/run.json") == lf ]] || fail "a lone LF in a line"
  board '\r\n'
  audit "$program" "$answers" --strict --json "$scratch/run.json"
  expect_status 0
  [[ $(jq -c '.listings[0] | has("line_ends")' "$scratch/run.json") == false ]] ||
    fail "line_ends for CR LF lines"
done

finish
