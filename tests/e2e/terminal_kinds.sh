#!/usr/bin/env bash
## The dialogue on every kind of terminal an operator may type at: standard output
## a pipe (the dialogue on /dev/tty, the transcript to the pipe), and terminals
## that cannot address the cursor (TERM=dumb, a TERM no terminfo entry knows),
## which get a line console. On each the output choice takes one key without
## Enter, Backspace edits, and the report is right.
source "$(dirname "$0")/lib.bash"

use_tmux

# dialogue NAME PROGRAM...: runs the audit in its own session, in a fresh $scratch/c,
# typing "DEX", Backspace, "F" for the drives and "f" alone for the output choice.
dialogue() {
  local name=$1
  shift
  rm -rf "$scratch/c"
  mkdir -p "$scratch/c"
  cd "$scratch/c"
  start_logged_session "$name" 80 25 "$@"
  cd "$scratch"
  answer "ENTER ALL DRIVES TO SEARCH" D E X
  wait_for "SEARCH DEX"
  tm send-keys -t "$session" BSpace F Enter
  answer "(P/F/S)" f
  answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" D Enter
  answer "ENTER DRIVE WITH UPLOAD DIRECTORY" E Enter
  answer "ENTER DRIVE WITH BBSYSTEM" F Enter
  wait_for_end || return
  expect_session_status 0
  expect_restored 25
  expect_report "${sample_findings[@]}"
}

## Standard output a pipe: the dialogue on the terminal, the transcript in the log
## exactly as script mode writes it (tee shows it on the terminal too).
dialogue piped bash -c '"$@" | tee "$0"; exit "${PIPESTATUS[0]}"' "$scratch/log" "$DLAUDIT" "${sample_drives[@]}"
scripted=$scratch/scripted
mkdir -p "$scratch/s"
(cd "$scratch/s" && printf 'DEF\nf\nD\nE\nF\n' | "$DLAUDIT" "${sample_drives[@]}" >"$scripted") || fail "the scripted run failed"
cmp -s "$scratch/log" "$scripted" || {
  fail "the piped transcript differs from the scripted one"
  diff "$scripted" "$scratch/log" | head -20 >&2 || true
}

## Terminals that cannot address the cursor: plain lines, no terminfo message.
for term in dumb no-such-terminal; do
  dialogue "$term" env TERM="$term" "$DLAUDIT" "${sample_drives[@]}"
  line_on_screen "ENTER ALL DRIVES TO SEARCH DEF" || session_fail "Backspace did not edit the reply"
  line_on_screen "OUTPUT TO PRINTER, FILE (BBS.ERR), OR SCREEN? (P/F/S) F" ||
    session_fail "the output choice did not take one key"
  ! grep -qi "terminal\|terminfo\|unknown" <<<"$(screen)" || session_fail "a message of the terminfo library"
  ! grep -q $'\x1b' "$scratch/$term.log" || session_fail "escape sequences sent to a line console"
  grep -q $'ENTER DRIVE WITH BBSYSTEM F\r\n' "$scratch/$term.log" || session_fail "lines do not end with CR LF"
done

finish
