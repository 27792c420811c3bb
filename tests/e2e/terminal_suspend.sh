#!/usr/bin/env bash
## Stopped and continued at a prompt: while stopped the terminal is the shell's
## again (modes, scroll region, cursor, keypad); once continued the program is in
## raw mode again, so the reply is edited with Left and Ins as before. Ctrl-Z
## typed at the keyboard is the key of code 26, not a stop.
source "$(dirname "$0")/lib.bash"

use_tmux
mkdir -p "$scratch/c"
cd "$scratch/c"
start_session suspend 80 25 "${own_job[@]}" env LC_ALL=C.UTF-8 "$DLAUDIT" "${sample_drives[@]}"
cd "$scratch"

# state: the program's process state (T when stopped).
state() { awk '{ print $3 }' "/proc/$(program_pid)/stat"; }
tty_modes() { stty -a -F "$(pane '#{pane_tty}')"; }

answer "ENTER ALL DRIVES TO SEARCH" C-z
wait_for "SEARCH →"
[[ $(state) != T ]] || session_fail "Ctrl-Z stopped the program"
tm send-keys -t "$session" BSpace

kill -TSTP "$(program_pid)"
for _ in $(seq 1 100); do
  [[ $(state) == T ]] && break
  sleep 0.05
done
[[ $(state) == T ]] || session_fail "SIGTSTP did not stop the program"
sed -E 's/rows [0-9]+; columns [0-9]+; //' "$scratch/$session.before" >"$scratch/found"
tty_modes | sed -E 's/rows [0-9]+; columns [0-9]+; //' | cmp -s - "$scratch/found" ||
  session_fail "the terminal's modes are not the shell's while stopped"
[[ $(pane '#{scroll_region_upper},#{scroll_region_lower}') == 0,24 ]] ||
  session_fail "scroll region left set while stopped"
[[ $(pane '#{cursor_flag}#{keypad_cursor_flag}') == 10 ]] ||
  session_fail "cursor hidden or keypad mode on while stopped"

# As a shell does with the terminal while its job is stopped.
stty -F "$(pane '#{pane_tty}')" sane
kill -CONT "$(program_pid)"
for _ in $(seq 1 100); do
  tty_modes | grep -q -- '-icanon' && break
  sleep 0.05
done
tty_modes | grep -q -- '-icanon -iexten -echo' || session_fail "not in raw mode again after SIGCONT"
[[ $(pane '#{scroll_region_upper},#{scroll_region_lower}') == 0,23 ]] ||
  session_fail "the scroll region is not set again after SIGCONT"

tm send-keys -t "$session" D F Left IC E Enter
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

finish
