#!/usr/bin/env bash
# The console on a real terminal: tmux gives the console probe a terminal of a
# fixed size; keys go in with send-keys, the screen comes back with
# capture-pane, and after every kind of end the terminal must be as before.
set -u

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
probe=${CONSOLE_PROBE:-}
if [ ! -x "$probe" ]; then
  echo "FAIL: CONSOLE_PROBE does not name the console probe: '$probe'"
  exit 1
fi

work=$(mktemp -d)
trap 'tmux -S "$work/socket" kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
echo 'set -g default-terminal tmux-256color' >"$work/tmux.conf"
failures=0

tm() { tmux -S "$work/socket" -f "$work/tmux.conf" "$@"; }
fail() {
  echo "FAIL [$case_name]: $*"
  tm capture-pane -p -t "$case_name" | sed 's/^/  | /'
  failures=$((failures + 1))
}
screen() { tm capture-pane -p -t "$case_name"; }
pane() { tm display -p -t "$case_name" "$1"; }

# Waits up to 10 s for a fixed text on the screen.
wait_for_text() {
  for _ in $(seq 1 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "\"$1\" never appeared"
  return 1
}
wait_for_end() {
  for _ in $(seq 1 100); do
    [ -s "$work/$case_name.after" ] && return 0
    sleep 0.1
  done
  fail "the probe did not end"
  return 1
}

# Starts the probe in a new session of the given size; the pane's shell notes
# the terminal's modes before and after, and the probe's status.
start() {
  case_name=$1
  local columns=$2 rows=$3
  cat >"$work/$case_name.sh" <<SCRIPT
stty -a >"$work/$case_name.before"
sh -c 'echo \$\$ >"$work/$case_name.pid"; exec "$probe"'
echo \$? >"$work/$case_name.status"
stty -a >"$work/$case_name.after"
exec sleep 600
SCRIPT
  tm new-session -d -s "$case_name" -x "$columns" -y "$rows" "bash $work/$case_name.sh"
  wait_for_text "NAME?"
}

expect_status() {
  local status
  status=$(cat "$work/$case_name.status")
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# The terminal as the probe found it: modes, cursor, keypad, scroll region,
# and the terminal's own screen, not the alternate one.
expect_restored() {
  local rows=$1
  diff "$work/$case_name.before" "$work/$case_name.after" >/dev/null ||
    fail "stty -a differs after the run"
  [ "$(pane '#{cursor_flag}')" = 1 ] || fail "cursor not visible after the run"
  [ "$(pane '#{keypad_cursor_flag}#{keypad_flag}')" = 00 ] || fail "keypad mode left on"
  [ "$(pane '#{scroll_region_upper},#{scroll_region_lower}')" = "0,$((rows - 1))" ] ||
    fail "scroll region left at $(pane '#{scroll_region_upper},#{scroll_region_lower}')"
  [ "$(pane '#{alternate_on}')" = 0 ] || fail "alternate screen in use"
}

## Editing a reply with the arrow keys, insert mode, a refused key and
## Backspace; then the key poll, with the cursor hidden.
start edit 80 25
[ "$(pane '#{cursor_flag}')" = 1 ] || fail "cursor hidden in the line editor"
tm send-keys -t edit ABCD Left Left x IC yz Home End BSpace '!' Enter
wait_for_text "REPLY [ABxyz!]"
screen | grep -qxF "NAME? ABxyz!" || fail "the edited line is not shown as typed"
[ "$(pane '#{cursor_flag}')" = 0 ] || fail "cursor visible outside the line editor"
tm send-keys -t edit F1 Right C-End a
wait_for_text "KEYS 0  59  0  77  0  117  97"
tm send-keys -t edit q
wait_for_end && {
  expect_status 0
  expect_restored 25
  # The program end's line end leaves an empty row under the last line.
  [ "$(screen | sed -n '5p;6p' | tr '\n' '|')" = "DONE||" ] || fail "no empty row after DONE"
  [ "$(pane '#{cursor_y}')" = 6 ] || fail "cursor not left under the last line"
}

## Ctrl-C at a prompt: "*Break*" on a row of its own, status 0.
start break 80 25
tm send-keys -t break AB
wait_for_text "NAME? AB"
tm send-keys -t break C-c
wait_for_end && {
  expect_status 0
  expect_restored 25
  screen | grep -qxF "NAME? AB" || fail "the line typed before the break is gone"
  screen | grep -qxF "*Break*" || fail "no *Break* row"
}

## A fatal signal while the line editor waits: the terminal is restored and
## the probe dies of the signal.
start terminated 80 25
tm send-keys -t terminated IC xy
wait_for_text "NAME? xy"
kill -TERM "$(cat "$work/terminated.pid")"
wait_for_end && {
  expect_status 143
  expect_restored 25
}

## A terminal narrower than 80 columns and shorter than 24 rows: 40 columns,
## and the output area seen through a window that follows the cursor.
start small 60 8
screen | grep -qF "CONSOLE PROBE WIDTH 40" || fail "width is not 40 on 60 columns"
tm send-keys -t small "$(printf 'w%.0s' $(seq 1 45))" Enter
wait_for_text "REPLY ["
[ "$(screen | sed -n '3p')" = "wwwwwwwwwww" ] ||
  fail "the reply does not wrap at column 40"
for i in 1 2 3 4 5 6 7 8; do tm send-keys -t small F"$i"; done
wait_for_text "0  66"
tm send-keys -t small q
wait_for_end && {
  expect_status 0
  expect_restored 8
  screen | tail -n 3 | head -n 1 | grep -qx "DONE" || fail "the window did not follow the cursor"
}

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "terminal console: all cases passed"
