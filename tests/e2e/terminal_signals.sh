#!/usr/bin/env bash
## On a real terminal (tmux), every signal that ends the process leaves the
## terminal as it was before the run, and the shell sees the signal as the
## cause. SIGXFSZ does not end the run: a file size limit is a full disk.
source "$(dirname "$0")/lib.bash"

use_tmux

# start NAME PROGRAM...: in its own 80x25 session, run from $scratch/c.
start() {
  mkdir -p "$scratch/c"
  cd "$scratch/c"
  start_session "$@"
  cd "$scratch"
}

program_pid() { cat "$scratch/$session.pid"; }

for signal in XCPU ALRM USR1 USR2 TERM HUP QUIT; do
  rm -rf "$scratch/c"
  start "sig$signal" 80 25 "$DLAUDIT"
  wait_for "ENTER ALL DRIVES TO SEARCH" || continue
  kill -s "$signal" "$(program_pid)"
  wait_for_end || continue
  expect_session_status $((128 + $(kill -l "$signal")))
  expect_restored 25
done

## SIGXFSZ is ignored: the dialogue goes on.
rm -rf "$scratch/c"
start xfsz 80 25 "$DLAUDIT"
if wait_for "ENTER ALL DRIVES TO SEARCH"; then
  kill -s XFSZ "$(program_pid)"
  sleep 0.2
  tm send-keys -t xfsz Enter
  wait_for "(P/F/S)" || true
  kill -s TERM "$(program_pid)" 2>/dev/null || true
fi

## Under a file size limit the work file's growth is "Disk full" at step 230:
## the ERROR line, status 1, the terminal restored.
rm -rf "$scratch/c"
mkdir -p "$scratch/c"
(cd "$scratch/c" && seq -f 'F%03g.DAT' 1 100 | xargs touch)
printf '#!/usr/bin/env bash\nulimit -f 1\nexec "$@"\n' >"$scratch/limited"
chmod +x "$scratch/limited"
start limit 80 25 "$scratch/limited" "$DLAUDIT"
if wait_for "ENTER ALL DRIVES TO SEARCH"; then
  tm send-keys -t limit C Enter
  wait_for "ERROR  61  IN LINE  230" || true
  wait_for_end && expect_session_status 1 && expect_restored 25
fi

finish
