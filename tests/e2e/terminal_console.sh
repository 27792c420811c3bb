#!/usr/bin/env bash
## The console on a real terminal: tmux gives the console probe a terminal of a
## fixed size; keys go in with send-keys, the screen comes back with
## capture-pane, and after every kind of end the terminal must be as before.
source "$(dirname "$0")/lib.bash"

use_tmux
probe=${CONSOLE_PROBE:-}
[[ -x "$probe" ]] || { fail "CONSOLE_PROBE does not name the console probe: '$probe'"; finish; }

# start NAME COLUMNS ROWS: the probe in a session of its own, at its first prompt.
start() {
  start_session "$1" "$2" "$3" "$probe"
  wait_for "NAME?"
}

## Editing a reply with the arrow keys, insert mode, a refused key and
## Backspace; then the key poll, with the cursor hidden.
start edit 80 25
[[ $(pane '#{cursor_flag}') == 1 ]] || session_fail "cursor hidden in the line editor"
tm send-keys -t edit ABCD Left Left x IC yz Home End BSpace '!' Enter
wait_for "REPLY [ABxyz!]"
line_on_screen "NAME? ABxyz!" || session_fail "the edited line is not shown as typed"
[[ $(pane '#{cursor_flag}') == 0 ]] || session_fail "cursor visible outside the line editor"
tm send-keys -t edit F1 Right C-End a
wait_for "KEYS 0  59  0  77  0  117  97"
tm send-keys -t edit q
wait_for_end && {
  expect_session_status 0
  expect_restored 25
  # The program end's line end leaves an empty row under the last line.
  [[ $(screen | sed -n '5p;6p' | tr '\n' '|') == "DONE||" ]] || session_fail "no empty row after DONE"
  [[ $(pane '#{cursor_y}') == 6 ]] || session_fail "cursor not left under the last line"
}

## Ctrl-C at a prompt: "*Break*" on a row of its own, status 0.
start break 80 25
tm send-keys -t break AB
wait_for "NAME? AB"
tm send-keys -t break C-c
wait_for_end && {
  expect_session_status 0
  expect_restored 25
  line_on_screen "NAME? AB" || session_fail "the line typed before the break is gone"
  line_on_screen "*Break*" || session_fail "no *Break* row"
}

## A fatal signal while the line editor waits: the terminal is restored and
## the probe dies of the signal.
start terminated 80 25
tm send-keys -t terminated IC xy
wait_for "NAME? xy"
kill -TERM "$(cat "$scratch/terminated.pid")"
wait_for_end && {
  expect_session_status 143
  expect_restored 25
}

## A terminal narrower than 80 columns and shorter than 24 rows: 40 columns,
## and the output area seen through a window that follows the cursor.
start small 60 8
on_screen "CONSOLE PROBE WIDTH 40" || session_fail "width is not 40 on 60 columns"
tm send-keys -t small "$(printf 'w%.0s' $(seq 1 45))" Enter
wait_for "REPLY ["
[[ $(screen | sed -n '3p') == "wwwwwwwwwww" ]] || session_fail "the reply does not wrap at column 40"
for i in 1 2 3 4 5 6 7 8; do tm send-keys -t small F"$i"; done
wait_for "0  66"
tm send-keys -t small q
wait_for_end && {
  expect_session_status 0
  expect_restored 8
  [[ $(screen | tail -n 3 | sed -n 1p) == DONE ]] || session_fail "the window did not follow the cursor"
}

finish
