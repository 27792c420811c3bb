#!/usr/bin/env bash
## On a terminal (tmux) the --same-content step shows the count of files done
## after "COMPARING CONTENTS", and the report is the scripted run's.
source "$(dirname "$0")/lib.bash"

use_tmux
d=$scratch/d
mkdir -p "$d" "$scratch/c"
head -c 3000000 /dev/urandom >"$d/BIG1.ZIP"
cp "$d/BIG1.ZIP" "$d/BIG2.ZIP"
printf 'one\n' >"$d/ONE.TXT"
printf 'two\n' >"$d/TWO.TXT"
: >"$d/NIL.DAT"

cd "$scratch/c"
start_session count 80 25 "$DLAUDITM" --drive "D=$d" --same-content
cd "$scratch"
answer_to_file D
wait_for_end
expect_session_status 0
line_on_screen "COMPARING CONTENTS 5" || session_fail "no count of 5 files after the line"
expect_restored 25
expect_report "BIG1     ZIP  ON DRIVE D NOT FOUND IN DIR" "BIG2     ZIP  ON DRIVE D NOT FOUND IN DIR" \
  "NIL      DAT  ON DRIVE D NOT FOUND IN DIR" "ONE      TXT  ON DRIVE D NOT FOUND IN DIR" \
  "TWO      TXT  ON DRIVE D NOT FOUND IN DIR" \
  "BIG2     ZIP  ON DRIVE D SAME CONTENT AS BIG1     ZIP ON DRIVE D"

finish
