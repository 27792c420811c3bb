#!/usr/bin/env bash
## Signals that end the process: the run ends by the same signal, so that its
## parent sees it, after BBS.ERR has been closed with the lines written so far
## and its end mark; nothing is removed; SIGHUP and SIGTERM reach a spooler's
## whole process group. SIGXFSZ is ignored: a file size limit is a full disk.
source "$(dirname "$0")/lib.bash"

missing=(GONE1.ZIP GONE2.ZIP GONE3.ZIP GONE4.ZIP GONE5.ZIP)
findings=()
for name in "${missing[@]}"; do findings+=("${name%.ZIP}    ZIP  IN C:DIR01 NOT FOUND ON DISK"); done

board() {
  rm -rf "$scratch/c"
  files "$scratch/c" A.TXT
  listing "$scratch/c/DIR01" "header" "A.TXT" "${missing[@]}"
}

# held PROGRAM ANSWERS [OPTIONS...]: starts PROGRAM in $scratch/c with the
# answers on a FIFO that stays open, so that the run waits for more; $held_pid.
held() {
  local program=$1 answers=$2
  shift 2
  rm -f "$scratch/hold"
  mkfifo "$scratch/hold"
  (cd "$scratch/c" && exec "$program" "$@" <"$scratch/hold" >"$scratch/transcript" 2>"$scratch/stderr") &
  held_pid=$!
  exec 3>"$scratch/hold"
  printf '%b' "$answers" >&3
}

# wait_for_line TEXT: the held run's transcript has shown TEXT.
wait_for_line() {
  for _ in $(seq 1 100); do
    grep -qxF -- "$1" "$scratch/transcript" && return 0
    sleep 0.05
  done
  fail "'$1' never appeared"
  return 1
}

# end_held SIGNAL: sends it and waits; expects the run to have died of it.
end_held() {
  kill -s "$1" "$held_pid"
  status=0
  # (Without the shell's own note of how its job died.)
  { wait "$held_pid" || status=$?; } 2>/dev/null
  exec 3>&-
  if ((status > 128)) && [[ $(kill -l $((status - 128))) == "$1" ]]; then return; fi
  fail "status $status after SIG$1, not death by SIG$1 ($(head -c 300 "$scratch/stderr"))"
}

## Mid-run, with report lines written and the keyboard listing waiting for a
## line: BBS.ERR holds those lines and its end mark; BBS.TMP stays.
program=$DLAUDIT
for signal in TERM HUP USR1 USR2 ALRM XCPU VTALRM PROF QUIT; do
  board
  held "$program" 'C\nF\nC\nKYBD\n\n'
  wait_for_line "CHECKING KYBD:DIR99" && end_held "$signal"
  expect_report "${findings[@]}"
  if [[ "$program" == "$DLAUDIT" ]]; then
    [[ -f "$scratch/c/BBS.TMP" ]] || fail "SIG$signal: BBS.TMP removed"
    program=$DLAUDITM
  else
    program=$DLAUDIT
  fi
done

## At the first prompt, before any report: nothing is made or removed.
board
printf 'old' >"$scratch/c/BBS.ERR"
held "$DLAUDITM" ''
wait_for_line "ENTER ALL DRIVES TO SEARCH " && end_held TERM
[[ $(cat "$scratch/c/BBS.ERR") == old ]] || fail "an earlier BBS.ERR changed"

## A spooler and what it started are ended with the run by SIGHUP or SIGTERM.
for signal in HUP TERM; do
  board
  rm -f "$scratch/spooler.pids"
  held "$DLAUDIT" 'C\nP\nC\nKYBD\n\n' \
    --printer "$(spooler_that_lingers "$scratch/spooler.pids")"
  if wait_for_line "CHECKING KYBD:DIR99"; then
    wait_for_spooler "$scratch/spooler.pids" || true
    end_held "$signal"
  fi
  expect_spooler_gone "$scratch/spooler.pids" "SIG$signal"
done

## A file size limit: the write past it fails as a full disk, 61 at its step.
# bash counts the limit in KiB: 1 is 1024 bytes.
printf '#!/usr/bin/env bash\nulimit -f 1\nexec "$@"\n' >"$scratch/limited"
chmod +x "$scratch/limited"
rm -rf "$scratch/c" && mkdir -p "$scratch/c"
(cd "$scratch/c" && seq -f 'F%03g.DAT' 1 100 | xargs touch)
audit "$scratch/limited" 'C\nF\nC\n\n\n' "$DLAUDIT"
expect_status 1
expect_transcript_has "ERROR  61  IN LINE  230 "
[[ ! -e "$scratch/c/BBS.TMP" ]] || fail "the work file this run made is still there"

rm -rf "$scratch/c" && mkdir -p "$scratch/c"
gone_names=()
for n in $(seq 1 30); do gone_names+=("GONE$n.ZIP"); done
listing "$scratch/c/DIR01" "header" "${gone_names[@]}"
audit "$scratch/limited" 'C\nF\nC\n\n\n' "$DLAUDITM"
expect_status 1
expect_transcript_has "ERROR  61  IN LINE  820 "
size=$(stat -c %s "$scratch/c/BBS.ERR")
[[ "$size" == 1024 ]] || fail "BBS.ERR is $size bytes under a limit of 1024"

finish
