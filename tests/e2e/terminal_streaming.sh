#!/usr/bin/env bash
## What the program writes reaches the terminal at once, not at the next key
## read: "CHECKING" shows while a 1 GB listing (sparse, so it costs no disk) is
## still being read.
source "$(dirname "$0")/lib.bash"

use_tmux
board=$scratch/board
mkdir -p "$board" "$scratch/c"
printf 'DIR01 A GIGABYTE OF NOTHING\r\n' >"$board/DIR01"
truncate -s 1G "$board/DIR01"

cd "$scratch/c"
start_session stream 80 25 "$DLAUDIT" --drive "D=$board"
cd "$scratch"
answer "ENTER ALL DRIVES TO SEARCH" D Enter
answer "(P/F/S)" f
answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" D Enter
answer "ENTER DRIVE WITH UPLOAD DIRECTORY" Enter
answer "ENTER DRIVE WITH BBSYSTEM" Enter
# Seen while the listing is read, or the program ends first and the check fails.
seen=no
for _ in $(seq 1 1200); do
  [[ -s "$scratch/$session.status" ]] && break
  if on_screen "CHECKING D:DIR01"; then
    [[ -s "$scratch/$session.status" ]] || seen=yes
    break
  fi
  sleep 0.02
done
[[ $seen == yes ]] || session_fail "\"CHECKING D:DIR01\" did not show while the listing was read"
kill -TERM "$(program_pid)" 2>/dev/null || true
wait_for_end

finish
