#!/usr/bin/env bash
## A signal that comes as BBS.ERR is made, before its first line, still
## leaves a whole text file: the end mark in one block. The run is held just
## as the open that makes the file returns (strace delays that one system
## call), and the signal is sent then.
source "$(dirname "$0")/lib.bash"
command -v strace >/dev/null || skip "strace is not installed"
strace -o /dev/null true 2>/dev/null || skip "strace cannot trace processes here"

printf 'C\nF\n\n\n\n' >"$scratch/answers"
for program in "$DLAUDIT" "$DLAUDITM"; do
  name=$(basename "$program")
  rm -rf "$scratch/c"
  files "$scratch/c" A.TXT
  (cd "$scratch/c" && exec strace -o /dev/null -P BBS.ERR -e trace=openat \
    -e inject=openat:delay_exit=2000000 "$program" <"$scratch/answers" >/dev/null 2>&1) &
  tracer=$!
  while [[ ! -e "$scratch/c/BBS.ERR" ]] && kill -0 "$tracer" 2>/dev/null; do sleep 0.01; done
  pid=$(pgrep -P "$tracer" || true)
  [[ -n "$pid" ]] || { fail "$name: no run to signal"; wait "$tracer" || true; continue; }
  kill -TERM "$pid"
  status=0
  wait "$tracer" || status=$?
  expect_status 143
  report=$(od -An -tx1 -v "$scratch/c/BBS.ERR" | tr -s ' \n' ' ')
  [[ "$report" == " 1a$(printf ' 00%.0s' {1..127}) " ]] ||
    fail "$name: BBS.ERR is $(stat -c %s "$scratch/c/BBS.ERR") bytes, not the end mark's block"
done

finish
