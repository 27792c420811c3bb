#!/usr/bin/env bash
## The whole dialogue on a real terminal (tmux): an edited drive list, the one-key
## output choice, the report; then Ctrl-C at a prompt. The terminal is restored.
source "$(dirname "$0")/lib.bash"

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
echo 'set -g default-terminal tmux-256color' >"$scratch/tmux.conf"
trap 'tmux -S "$scratch/socket" kill-server >/dev/null 2>&1; rm -rf "$scratch"' EXIT
tm() { tmux -S "$scratch/socket" -f "$scratch/tmux.conf" "$@"; }
board="$DL_SOURCE_DIR/examples/board"

# start NAME: dlaudit in its own 80x25 session, run from $scratch/c.
start() {
  session=$1
  mkdir -p "$scratch/c"
  cat >"$scratch/$session.sh" <<SCRIPT
cd "$scratch/c"
stty -a >"$scratch/$session.before"
"$DLAUDIT" --drive "D=$board/downloads" --drive "E=$board/uploads" --drive "F=$board/system"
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
  screen | sed 's/^/  | /' >&2
  return 1
}

wait_for_end() {
  for _ in $(seq 1 100); do
    [[ -s "$scratch/$session.after" ]] && return 0
    sleep 0.1
  done
  fail "[$session] the program did not end"
}

expect_restored() {
  diff -q "$scratch/$session.before" "$scratch/$session.after" >/dev/null || fail "[$session] stty differs"
  [[ $(tm display -p -t "$session" '#{cursor_flag}') == 1 ]] || fail "[$session] cursor hidden"
  [[ $(tm display -p -t "$session" '#{scroll_region_upper},#{scroll_region_lower}') == 0,24 ]] ||
    fail "[$session] scroll region left set"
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
[[ $(cat "$scratch/audit.status") == 0 ]] || fail "[audit] status $(cat "$scratch/audit.status")"
screen | grep -qx "ENTER ALL DRIVES TO SEARCH DEF" || fail "[audit] the edit did not give DEF"
screen | grep -qx "CHECKING F:BBSYSTEM" || fail "[audit] no CHECKING line"
expect_restored
expect_report "OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK" \
  "MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02" \
  "GHOST    ZIP  IN E:DIR99 NOT FOUND ON DISK" \
  "NEW      ARC  ON DRIVE E NOT FOUND IN DIR" \
  "README   TXT  ON DRIVE D NOT FOUND IN DIR"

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
[[ $(cat "$scratch/brk.status") == 0 ]] || fail "[brk] status $(cat "$scratch/brk.status")"
screen | grep -qx '\*Break\*' || fail "[brk] no *Break* row"
[[ -f "$scratch/c/BBS.TMP" ]] || fail "[brk] BBS.TMP removed"
expect_restored

finish
