#!/usr/bin/env bash
## The console driven by a script: answers from a pipe, the screen as a plain
## transcript on standard output, compared byte for byte with its status.
source "$(dirname "$0")/lib.bash"

probe=${CONSOLE_PROBE:-}
[[ -x "$probe" ]] || { fail "CONSOLE_PROBE does not name the console probe: '$probe'"; finish; }

# check NAME INPUT STATUS TRANSCRIPT: runs the probe on INPUT.
check() {
  local name=$1 input=$2 status=$3 expected=$4 actual=0
  printf '%b' "$input" | timeout 10 "$probe" >"$scratch/out" || actual=$?
  printf '%b' "$expected" >"$scratch/expected"
  [[ "$actual" == "$status" ]] || fail "[$name] status $actual, expected $status"
  cmp -s "$scratch/out" "$scratch/expected" || {
    fail "[$name] transcript differs"
    diff <(od -c "$scratch/expected") <(od -c "$scratch/out") | sed 's/^/  /' >&2
  }
}

head='CONSOLE PROBE WIDTH 80 \nNAME? '

## One answer a line: the polled key takes its line end with it.
check answers 'AB\nx\nq\n' 0 "${head}AB\nREPLY [AB]\nKEYS 120 \nDONE\n\n"

## CR LF and CR end a line as LF does; a bad reply is asked for again.
check line-ends 'A,B\r\n"A,B"\rq' 0 \
  "${head}A,B\n?Redo from start\nNAME? \"A,B\"\nREPLY [A,B]\nKEYS\nDONE\n\n"

## The reply is echoed once, as the line editor holds it at Enter.
check edited 'ABX\bC\x1bDE\x00KF\nq\n' 0 "${head}DF\nREPLY [DF]\nKEYS\nDONE\n\n"

## Bytes of every kind are shown as code page 437 glyphs, never as controls.
check glyphs '\x01\x7f\xe9\xb3\x1a\n' 4 "${head}☺⌂Θ│→\nREPLY [☺⌂Θ│→]\nKEYS\n*Break*\n"

## A short answer file ends the run with "*Break*" and status 4.
check input-ended 'AB\n' 4 "${head}AB\nREPLY [AB]\nKEYS\n*Break*\n"
check no-input '' 4 "${head}\n*Break*\n"

finish
