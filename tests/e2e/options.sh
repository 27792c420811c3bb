#!/usr/bin/env bash
## The command line: --help and --version on standard output with status 0,
## and 1 when that write fails; a bad option one line on standard error with
## status 2, before the console.
source "$(dirname "$0")/lib.bash"

for program in "$DLAUDIT" "$DLAUDITM"; do
  name=$(basename "$program")
  out=$("$program" --help) || fail "$name --help failed"
  [[ "$out" == Usage:* ]] || fail "$name --help: $out"
  (($(wc -l <<<"$out") <= 24)) || fail "$name --help is longer than a 24-line screen"
  out=$("$program" --version) || fail "$name --version failed"
  [[ "$out" =~ ^$name\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$name --version: $out"
  for option in --help --version; do
    status=0
    "$program" $option >/dev/full 2>"$scratch/err" || status=$?
    [[ $status == 1 && -s "$scratch/err" ]] || fail "$name $option >/dev/full: status $status"
  done

  for bad in --frobnicate "--drive" "--drive Z=/tmp" "--drive CC=/tmp" "--drive C" "--printer |" \
    "--drive D=/a --drive d=/b" "positional" "--json" "--json=" "--json a --json b" \
    "--strict=yes" "--unseen=1" "--fix-plan" "--fix-plan=" "--fix-plan a --fix-plan b" \
    "--unix-lines=1"; do
    status=0
    # shellcheck disable=SC2086
    "$program" $bad </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
    [[ $status == 2 ]] || fail "$name $bad: status $status"
    [[ ! -s "$scratch/out" ]] || fail "$name $bad wrote to standard output"
    [[ $(wc -l <"$scratch/err") == 1 ]] || fail "$name $bad: $(cat "$scratch/err")"
  done
done

finish
