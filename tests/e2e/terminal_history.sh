#!/usr/bin/env bash
## Every report line on the screen reaches the terminal's history, in order: after
## the terminal shrinks from 30 to 25 rows, from 80 to 40 columns, or to a window
## of 40x10 at the first prompt, and on a terminal without a scroll region
## (TERM=ansi).
source "$(dirname "$0")/lib.bash"

use_tmux

# Forty files on D that no listing names, and the listing that names none.
board=$scratch/board
mkdir -p "$board"
expected=("DIR01         ON DRIVE D NOT FOUND IN DIR")
for i in $(seq -w 1 40); do
  echo "$i" >"$board/F$i.ZIP"
  expected+=("F$i      ZIP  ON DRIVE D NOT FOUND IN DIR")
done
listing "$board/DIR01" "DIR01 NOTHING LISTED"

# run NAME TERM COLUMNSxROWS [COLUMNSxROWS]: the audit to the screen on a
# terminal of that kind and size, resized at the first prompt when a second size
# is given.
run() {
  local name=$1 term=$2 size=$3 resized=${4:-}
  rm -rf "$scratch/c"
  mkdir -p "$scratch/c"
  cd "$scratch/c"
  start_session "$name" "${size%x*}" "${size#*x}" env TERM="$term" "$DLAUDIT" --drive "D=$board"
  cd "$scratch"
  wait_for "ENTER ALL DRIVES TO SEARCH" || return
  if [[ -n "$resized" ]]; then
    tm resize-window -t "$session" -x "${resized%x*}" -y "${resized#*x}"
    sleep 0.3
  fi
  tm send-keys -t "$session" D Enter
  answer "(P/F/S)" s
  answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" D Enter
  answer "ENTER DRIVE WITH UPLOAD DIRECTORY" Enter
  answer "ENTER DRIVE WITH BBSYSTEM" Enter
  wait_for_end || return
  expect_session_status 0
  local got
  got=$(pane_history | sed 's/ *$//' | grep "NOT FOUND IN DIR" || true)
  [[ "$got" == "$(printf '%s\n' "${expected[@]}")" ]] || {
    session_fail "the report lines in the terminal's history are not the 41 lines in order:"
    diff <(printf '%s\n' "${expected[@]}") <(echo "$got") | head -20 >&2 || true
  }
}

# expect_restored_resized ROWS: expect_restored, the terminal's size aside.
expect_restored_resized() {
  sed -i -E 's/rows [0-9]+; columns [0-9]+; //' "$scratch/$session.before" "$scratch/$session.after"
  expect_restored "$1"
}

## 80x30 shrunk to 80x25 at the first prompt, then 41 report lines.
run shorter tmux-256color 80x30 80x25
expect_restored_resized 25

## 80 columns narrowed to 40: the screen stays 80 wide, each row folded over two.
run narrower tmux-256color 80x25 40x25
expect_restored_resized 25

## Narrowed and shortened to 40x10: five folded rows show, a window that
## scrolls as it follows the cursor down.
run window tmux-256color 80x25 40x10
expect_restored_resized 10

## No scroll region (csr): the screen scrolls by line feeds at the bottom row.
run ansi ansi 80x25
[[ $(pane '#{scroll_region_upper},#{scroll_region_lower}') == 0,24 ]] ||
  session_fail "scroll region left set"

finish
