#!/usr/bin/env bash
## On a terminal (tmux) the --archives step shows the count of files done
## after "TESTING ARCHIVES", and the report is the scripted run's.
source "$(dirname "$0")/lib.bash"
command -v zip >/dev/null || skip "zip is not installed"

use_tmux
d=$scratch/d
mkdir -p "$d" "$scratch/c"
seq 1 5000 >"$scratch/NUMS.TXT"
(cd "$scratch" && zip -q "$d/GOOD.ZIP" NUMS.TXT)
head -c 2000 "$d/GOOD.ZIP" >"$d/CUT.ZIP"
printf 'one\n' >"$d/ONE.TXT"
printf 'not a zip\n' >"$d/TEXT.ZIP"

cd "$scratch/c"
start_session count 80 25 "$DLAUDITM" --drive "D=$d" --archives
cd "$scratch"
answer_to_file D
wait_for_end
expect_session_status 0
line_on_screen "TESTING ARCHIVES 4" || session_fail "no count of 4 files after the line"
expect_restored 25
expect_report "CUT      ZIP  ON DRIVE D NOT FOUND IN DIR" "GOOD     ZIP  ON DRIVE D NOT FOUND IN DIR" \
  "ONE      TXT  ON DRIVE D NOT FOUND IN DIR" "TEXT     ZIP  ON DRIVE D NOT FOUND IN DIR" \
  "CUT      ZIP  ON DRIVE D DAMAGED ARCHIVE" "TEXT     ZIP  ON DRIVE D NOT AN ARCHIVE"

finish
