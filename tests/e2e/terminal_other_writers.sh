#!/usr/bin/env bash
## Another writer on the terminal the dialogue is on, as tee is in
## `dlaudit | tee log`: the terminal keeps its output post-processing (opost,
## onlcr) while the program has it, so that writer's lines start at the left
## margin and do not staircase. The dialogue goes on undisturbed.
source "$(dirname "$0")/lib.bash"

use_tmux

mkdir -p "$scratch/c"
cd "$scratch/c"
start_session writers 80 25 env LC_ALL=C.UTF-8 "$DLAUDIT" "${sample_drives[@]}"
cd "$scratch"
tty=$(pane '#{pane_tty}')

wait_for "ENTER ALL DRIVES TO SEARCH"
modes=" $(stty -a -F "$tty" | tr '\n' ' ') "
for mode in opost onlcr -ocrnl -onocr -onlret; do
  [[ $modes == *" $mode "* ]] || session_fail "the terminal is not $mode while the program waits"
done
# Written while the program waits after its prompt: the first line lands at
# the cursor, the next at the left margin.
printf 'FIRST LINE\nSECOND LINE\n' >"$tty"
for _ in $(seq 1 100); do
  line_on_screen "SECOND LINE" && break
  sleep 0.1
done
line_on_screen "SECOND LINE" || session_fail "another writer's line does not start at the left margin"

tm send-keys -t "$session" D E F Enter
answer "(P/F/S)" f
answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" D Enter
answer "ENTER DRIVE WITH UPLOAD DIRECTORY" E Enter
answer "ENTER DRIVE WITH BBSYSTEM" F Enter
wait_for_end && {
  expect_session_status 0
  expect_restored 25
  expect_report "${sample_findings[@]}"
}

finish
