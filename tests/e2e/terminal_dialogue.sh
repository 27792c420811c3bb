#!/usr/bin/env bash
## The whole dialogue on a real terminal (tmux): an edited drive list, the one-key
## output choice, the report; then Ctrl-C at a prompt. The terminal is restored.
source "$(dirname "$0")/lib.bash"

use_tmux

# start NAME: dlaudit in its own 80x25 session, run from $scratch/c.
start() {
  mkdir -p "$scratch/c"
  cd "$scratch/c"
  start_session "$1" 80 25 "$DLAUDIT" "${sample_drives[@]}"
  cd "$scratch"
}

## The audit, typed: "DF", left arrow, Ins, "E" makes "DEF".
start audit
wait_for "ENTER ALL DRIVES TO SEARCH"
tm send-keys -t audit D F Left IC E Enter
wait_for "(P/F/S)"
tm send-keys -t audit f
wait_for "ENTER DRIVE WITH DOWNLOAD DIRECTORIES"
tm send-keys -t audit D Enter
wait_for "ENTER DRIVE WITH UPLOAD DIRECTORY"
tm send-keys -t audit E Enter
wait_for "ENTER DRIVE WITH BBSYSTEM"
tm send-keys -t audit F Enter
wait_for_end
expect_session_status 0
line_on_screen "ENTER ALL DRIVES TO SEARCH DEF" || session_fail "the edit did not give DEF"
line_on_screen "CHECKING F:BBSYSTEM" || session_fail "no CHECKING line"
expect_restored 25
expect_report "${sample_findings[@]}"

## Ctrl-C at a prompt: "*Break*" on a row of its own, status 0, the work file kept.
rm -rf "$scratch/c"
start brk
wait_for "ENTER ALL DRIVES TO SEARCH"
tm send-keys -t brk D E F Enter
wait_for "(P/F/S)"
tm send-keys -t brk s
wait_for "ENTER DRIVE WITH DOWNLOAD DIRECTORIES"
tm send-keys -t brk C-c
wait_for_end
expect_session_status 0
line_on_screen "*Break*" || session_fail "no *Break* row"
[[ -f "$scratch/c/BBS.TMP" ]] || session_fail "BBS.TMP removed"
expect_restored 25

finish
