#!/usr/bin/env bash
## Stopped and continued at a prompt, by Ctrl-Z typed and by SIGTSTP sent: while
## stopped the terminal is the shell's again (modes, scroll region, cursor,
## keypad) and what is typed at it is no answer; once continued the program is
## in raw mode again, so the reply is edited with Left and Ins as before.
source "$(dirname "$0")/lib.bash"

use_tmux
mkdir -p "$scratch/c"
cd "$scratch/c"
start_session suspend 80 25 "${own_job[@]}" env LC_ALL=C.UTF-8 "$DLAUDIT" "${sample_drives[@]}"
cd "$scratch"

# state: the program's process state (T when stopped).
state() { awk '{ print $3 }' "/proc/$(program_pid)/stat"; }
tty_modes() { stty -a -F "$(pane '#{pane_tty}')"; }

answer "ENTER ALL DRIVES TO SEARCH" D
wait_for "SEARCH D"

for stop in Ctrl-Z SIGTSTP; do
  if [[ $stop == Ctrl-Z ]]; then
    tm send-keys -t "$session" C-z
  else
    kill -TSTP "$(program_pid)"
  fi
  for _ in $(seq 1 100); do
    [[ $(state) == T ]] && break
    sleep 0.05
  done
  [[ $(state) == T ]] || session_fail "$stop did not stop the program"
  sed -E 's/rows [0-9]+; columns [0-9]+; //' "$scratch/$session.before" >"$scratch/found"
  tty_modes | sed -E 's/rows [0-9]+; columns [0-9]+; //' | cmp -s - "$scratch/found" ||
    session_fail "$stop: the terminal's modes are not the shell's while stopped"
  [[ $(pane '#{scroll_region_upper},#{scroll_region_lower}') == 0,24 ]] ||
    session_fail "$stop: scroll region left set while stopped"
  [[ $(pane '#{cursor_flag}#{keypad_cursor_flag}') == 10 ]] ||
    session_fail "$stop: cursor hidden or keypad mode on while stopped"

  # Typed as at a shell, which nobody reads here: echoed, and never an answer.
  tm send-keys -t "$session" f g Enter
  wait_for "fg"
  # As a shell does with the terminal while its job is stopped.
  stty -F "$(pane '#{pane_tty}')" sane
  kill -CONT "$(program_pid)"
  for _ in $(seq 1 100); do
    tty_modes | grep -q -- '-icanon' && ! on_screen "fg" && break
    sleep 0.05
  done
  tty_modes | grep -q -- '-icanon -iexten -echo' || session_fail "$stop: not in raw mode again after SIGCONT"
  ! on_screen "fg" || session_fail "$stop: the screen is not redrawn after SIGCONT"
  [[ $(pane '#{scroll_region_upper},#{scroll_region_lower}') == 0,23 ]] ||
    session_fail "$stop: the scroll region is not set again after SIGCONT"
done

tm send-keys -t "$session" F Left IC E Enter
answer "(P/F/S)" f
answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" D Enter
answer "ENTER DRIVE WITH UPLOAD DIRECTORY" E Enter
answer "ENTER DRIVE WITH BBSYSTEM" F Enter
wait_for_end && {
  expect_session_status 0
  line_on_screen "ENTER ALL DRIVES TO SEARCH DEF" || session_fail "the edit after the stop did not give DEF"
  expect_restored 25
  expect_report "${sample_findings[@]}"
}

## Ctrl-Z while the program reads no key: at the end of the audit, waiting for
## the spooler to take the report. It stops all the same, and the run goes on
## to its end once continued.
rm -rf "$scratch/c" && mkdir -p "$scratch/c"
cd "$scratch/c"
spooler="|cat >/dev/null; touch '$scratch/taken'; until [ -e '$scratch/go' ]; do sleep 0.05; done"
start_session busy 80 25 "${own_job[@]}" env LC_ALL=C.UTF-8 DLAUDIT_PRINTER_TIMEOUT=60 "$DLAUDIT" \
  --drive "D=$sample_board/downloads" --printer "$spooler"
cd "$scratch"
answer "ENTER ALL DRIVES TO SEARCH" D Enter
answer "(P/F/S)" p
answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" D Enter
answer "ENTER DRIVE WITH UPLOAD DIRECTORY" Enter
answer "ENTER DRIVE WITH BBSYSTEM" Enter
for _ in $(seq 1 100); do
  [[ -e "$scratch/taken" ]] && break
  sleep 0.05
done
tm send-keys -t "$session" C-z
for _ in $(seq 1 100); do
  [[ $(state) == T ]] && break
  sleep 0.05
done
[[ $(state) == T ]] || session_fail "Ctrl-Z did not stop the program while it read no key"
[[ $(pane '#{scroll_region_upper},#{scroll_region_lower}') == 0,24 ]] ||
  session_fail "scroll region left set while stopped at the end"
kill -CONT "$(program_pid)"
touch "$scratch/go"
wait_for_end && {
  expect_session_status 0
  expect_restored 25
}

finish
