#!/usr/bin/env bash
## Ctrl-Z at a prompt of a run started from an interactive shell: the shell's
## job control takes over (the job stopped, the shell's prompt back), `fg`
## redraws and the dialogue goes on where it was, to the right report. On the
## full screen, on a line console (TERM=dumb), and with standard output a pipe,
## whose reader is part of the job and stops with it. Started with SIGTSTP
## ignored, as by a shell without job control that could never resume it,
## Ctrl-Z does nothing: neither a stop nor a key.
source "$(dirname "$0")/lib.bash"

use_tmux
command -v ps >/dev/null || skip "ps is not installed"
prompt='SHELL$'

# last_line: the screen's last line that is not blank.
last_line() { screen | sed '/^ *$/d' | tail -n 1; }
# wait_until TEST...: waits up to 10 s for the command to succeed.
wait_until() {
  local _
  for _ in $(seq 1 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
is_last_line() { [[ $(last_line) == "$1" ]]; }
# states: the process state of each command of the job, the shell's children
# (T when stopped).
states() {
  local pid
  for pid in $(ps -o pid= --ppid "$(pane '#{pane_pid}')"); do
    awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null || true
  done
}
stopped() { [[ -n $(states) && -z $(states | grep -vx T) ]]; }
running() { [[ -n $(states) && -z $(states | grep -x T) ]]; }

# KIND TERM PIPE
runs=("screen tmux-256color" "line dumb" "pipe tmux-256color |cat>log")
for run in "${runs[@]}"; do
  read -r session term pipe <<<"$run"
  rm -rf "$scratch/c"
  mkdir -p "$scratch/c"
  # An interactive shell with job control, as an operator has; it keeps no
  # history file.
  tm new-session -d -s "$session" -x 80 -y 25 -c "$scratch/c" \
    "env PS1='$prompt ' HISTFILE=/dev/null bash --norc --noprofile -i"
  wait_until is_last_line "$prompt" || session_fail "the shell did not start"
  tm send-keys -t "$session" -l "$(printf '%q ' env TERM="$term" LC_ALL=C.UTF-8 "$DLAUDIT" \
    "${sample_drives[@]}")$pipe"
  tm send-keys -t "$session" Enter
  answer "ENTER ALL DRIVES TO SEARCH" D E
  wait_for "SEARCH DE" || continue

  tm send-keys -t "$session" C-z
  wait_until stopped || session_fail "Ctrl-Z did not stop the program"
  wait_until is_last_line "$prompt" || session_fail "the shell's prompt is not back"
  on_screen "Stopped" || session_fail "the shell does not report the job stopped"
  [[ $(pane '#{scroll_region_upper},#{scroll_region_lower}#{cursor_flag}#{keypad_cursor_flag}') == 0,2410 ]] ||
    session_fail "the terminal is not the shell's while stopped"

  tm send-keys -t "$session" f g Enter
  wait_until running || session_fail "fg did not continue the program"
  wait_until is_last_line "ENTER ALL DRIVES TO SEARCH DE" || session_fail "the prompt is not shown again"
  if [[ $session != line ]]; then
    wait_until eval '! on_screen Stopped' || session_fail "the screen is not redrawn"
  fi

  tm send-keys -t "$session" F Enter
  answer "(P/F/S)" f
  answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" D Enter
  answer "ENTER DRIVE WITH UPLOAD DIRECTORY" E Enter
  answer "ENTER DRIVE WITH BBSYSTEM" F Enter
  wait_until is_last_line "$prompt" || session_fail "the run did not end"
  tm send-keys -t "$session" -l 'echo "status $?"'
  tm send-keys -t "$session" Enter
  wait_until line_on_screen "status 0" || session_fail "the run did not end with status 0"
  grep -qxF "ENTER ALL DRIVES TO SEARCH DEF" <(pane_history) || session_fail "the drives are not DEF"
  expect_report "${sample_findings[@]}"
  [[ -z $pipe ]] || grep -qxF "ENTER ALL DRIVES TO SEARCH DEF" "$scratch/c/log" ||
    fail "the transcript through the pipe lacks the drives"
done

cd "$scratch/c"
start_session ignored 80 25 bash -c 'trap "" TSTP; exec "$@"' _ "${own_job[@]}" env LC_ALL=C.UTF-8 \
  "$DLAUDIT" --drive "D=$sample_board/downloads"
cd "$scratch"
answer "ENTER ALL DRIVES TO SEARCH" D C-z E
# E is shown once Ctrl-Z has been dealt with.
wait_for "SEARCH D" && wait_until on_screen "SEARCH DE" ||
  session_fail "Ctrl-Z with SIGTSTP ignored was a key or a stop"
[[ $(awk '{ print $3 }' "/proc/$(program_pid)/stat") != T ]] ||
  session_fail "stopped with SIGTSTP ignored"
tm send-keys -t "$session" Enter
answer "(P/F/S)" s
answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" Enter
answer "ENTER DRIVE WITH UPLOAD DIRECTORY" Enter
answer "ENTER DRIVE WITH BBSYSTEM" Enter
wait_for_end && expect_session_status 0

finish
