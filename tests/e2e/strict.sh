#!/usr/bin/env bash
## --strict: a run that ended normally but could not open a listing ends with
## status 6, so that a cron job tells it from a clean run. Without --strict it
## ends with 0; a run that ends otherwise keeps its own status.
source "$(dirname "$0")/lib.bash"
command -v jq >/dev/null || skip "jq is not installed"

board() {
  rm -rf "$scratch/c"
  files "$scratch/c" A.TXT
  listing "$scratch/c/DIR01" "header" "A.TXT       the one file"
}

for program in "$DLAUDIT" "$DLAUDITM"; do
  cases=(
    "C\nF\nC\nC\n\n|--strict|6"  # DIR99 is missing
    "C\nF\nC\nC\n\n||0"
    "C\nF\nC\n\n\n|--strict|0"    # every listing asked for was read
    "C\nF\nC\nC\nCD\n|--strict|1" # an ERROR line after the CAN'T OPEN
    "C\nF\nC\nC\n|--strict|4"     # the answers ran out after it
  )
  for case in "${cases[@]}"; do
    IFS='|' read -r answers option want <<<"$case"
    board
    # shellcheck disable=SC2086
    audit "$program" "$answers" $option
    expect_status "$want"
  done
  board
  audit "$program" 'C\nF\nC\nC\n\n' --strict
  expect_transcript_has "CAN'T OPEN C:DIR99"
  expect_transcript_lacks "ERROR"
  work_file_of "$program"
  expect_report "${work_file[@]}" "DIR01         ON DRIVE C NOT FOUND IN DIR"
done

## With --json the document tells the same status.
board
audit "$DLAUDITM" 'C\nF\nC\nC\n\n' --strict --json "$scratch/run.json"
expect_status 6
got=$(jq -c '[.end, [.listings[].result]]' "$scratch/run.json")
[[ "$got" == '[{"how":"normal","exit_status":6},["checked","cant_open"]]' ]] || fail "JSON: $got"

finish
