#!/usr/bin/env bash
## On a real terminal (tmux), every signal that ends the process leaves the
## terminal as it was before the run, and the shell sees the signal as the
## cause. SIGXFSZ does not end the run.
source "$(dirname "$0")/lib.bash"

command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"
echo 'set -g default-terminal tmux-256color' >"$scratch/tmux.conf"
trap 'tmux -S "$scratch/socket" kill-server >/dev/null 2>&1; rm -rf "$scratch"' EXIT
tm() { tmux -S "$scratch/socket" -f "$scratch/tmux.conf" "$@"; }

# start NAME: dlaudit in its own 80x25 session, its pid in $scratch/NAME.pid.
start() {
  session=$1
  mkdir -p "$scratch/c"
  cat >"$scratch/$session.sh" <<SCRIPT
cd "$scratch/c"
stty -a >"$scratch/$session.before"
bash -c 'echo \$\$ >"$scratch/$session.pid"; exec "$DLAUDIT"'
echo \$? >"$scratch/$session.status"
stty -a >"$scratch/$session.after"
exec sleep 600
SCRIPT
  tm new-session -d -s "$session" -x 80 -y 25 "bash $scratch/$session.sh"
}

screen() { tm capture-pane -p -t "$session"; }

wait_for() {
  for _ in $(seq 1 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "[$session] '$1' never appeared"
  return 1
}

wait_for_end() {
  for _ in $(seq 1 100); do
    [[ -s "$scratch/$session.after" ]] && return 0
    sleep 0.1
  done
  fail "[$session] the program did not end"
  return 1
}

for signal in XCPU ALRM USR1 TERM HUP; do
  rm -rf "$scratch/c"
  start "sig$signal"
  wait_for "ENTER ALL DRIVES TO SEARCH" || continue
  kill -s "$signal" "$(cat "$scratch/$session.pid")"
  wait_for_end || continue
  status=$(cat "$scratch/$session.status")
  [[ $status -gt 128 && $(kill -l $((status - 128))) == "$signal" ]] ||
    fail "[$session] status $status, not death by SIG$signal"
  diff -q "$scratch/$session.before" "$scratch/$session.after" >/dev/null ||
    fail "[$session] the terminal's modes were not restored"
  [[ $(tm display -p -t "$session" '#{cursor_flag}') == 1 ]] || fail "[$session] cursor hidden"
  [[ $(tm display -p -t "$session" '#{scroll_region_upper},#{scroll_region_lower}') == 0,24 ]] ||
    fail "[$session] scroll region left set"
done

## SIGXFSZ is ignored: the dialogue goes on.
rm -rf "$scratch/c"
start xfsz
if wait_for "ENTER ALL DRIVES TO SEARCH"; then
  kill -s XFSZ "$(cat "$scratch/$session.pid")"
  sleep 0.2
  tm send-keys -t xfsz Enter
  wait_for "(P/F/S)" || true
  kill -s TERM "$(cat "$scratch/$session.pid")" 2>/dev/null || true
fi

finish
