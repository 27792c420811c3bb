#!/usr/bin/env bash
## One run per drive C: while one audit holds drive C's directory, a second
## one (either program, however it names that directory) says so in one line
## on standard error and ends with status 5 before it touches any file or the
## console. The first run's report is what it would have been alone.
source "$(dirname "$0")/lib.bash"

board() {
  rm -rf "$scratch/c" "$scratch/d"
  files "$scratch/c" A.TXT
  files "$scratch/d" B.TXT C.TXT
  listing "$scratch/c/DIR01" "header" "A.TXT" "B.TXT" "GONE.ZIP"
}

answers='CD\nF\nC\nC\nC\n'

# The report of a run that has drive C to itself.
board
audit "$DLAUDIT" "$answers" --drive "D=$scratch/d"
expect_status 0
cp "$scratch/c/BBS.ERR" "$scratch/alone.dlaudit"
board
audit "$DLAUDITM" "$answers" --drive "D=$scratch/d"
expect_status 0
cp "$scratch/c/BBS.ERR" "$scratch/alone.dlauditm"

# snapshot: every name, size, mode and content on drives C and D.
snapshot() {
  (cd "$scratch" && find c d -printf '%p %s %m %T@\n' | sort && cat c/* d/* 2>/dev/null | md5sum)
}

# wait_for_prompt FILE: the held run has shown its first prompt.
wait_for_prompt() {
  for _ in $(seq 1 100); do
    grep -qF "ENTER ALL DRIVES TO SEARCH" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "the first run never prompted"
  return 1
}

for first in "$DLAUDIT" "$DLAUDITM"; do
  for second in "$DLAUDIT" "$DLAUDITM"; do
    for spelling in . "$scratch/c" "$scratch/./c/"; do
      board
      rm -f "$scratch/hold"
      mkfifo "$scratch/hold"
      # The first run waits at its first prompt, reading from the FIFO.
      (cd "$scratch/c" && exec "$first" --drive "D=$scratch/d" <"$scratch/hold" \
        >"$scratch/first.out" 2>"$scratch/first.err") &
      first_pid=$!
      exec 3>"$scratch/hold"
      wait_for_prompt "$scratch/first.out" || true
      before=$(snapshot)

      audit "$second" "$answers" --drive "C=$spelling" --drive "D=$scratch/d"
      expect_status 5
      [[ ! -s "$scratch/transcript" ]] || fail "the second run wrote to the console"
      [[ $(wc -l <"$scratch/stderr") == 1 ]] || fail "second run's message: $(cat "$scratch/stderr")"
      grep -qF "$scratch/c" "$scratch/stderr" || fail "the message does not name the directory"
      [[ "$(snapshot)" == "$before" ]] || fail "the second run changed a file"

      printf '%b' "$answers" >&3
      exec 3>&-
      status=0
      wait "$first_pid" || status=$?
      expect_status 0
      cmp -s "$scratch/c/BBS.ERR" "$scratch/alone.$(basename "$first")" ||
        fail "$(basename "$first")'s report differs from a run alone"
    done
  done
done

## Runs on different drives C do not hold each other up; a drive C that is
## only another run's drive D does not either.
board
mkfifo "$scratch/hold2" 2>/dev/null || true
(cd "$scratch/c" && exec "$DLAUDIT" <"$scratch/hold2" >"$scratch/first.out" 2>&1) &
first_pid=$!
exec 3>"$scratch/hold2"
wait_for_prompt "$scratch/first.out" || true
audit "$DLAUDITM" 'D\nF\n\n\n\n' --drive "C=$scratch/d"
expect_status 0
exec 3>&-
wait "$first_pid" || true

## A drive C that is a disk image is held by its image file: a second run on
## the same image, however its path or selector is written, ends with status 5
## and names the image.
mkdir -p "$scratch/images"
image=$scratch/images/board.img
cp "$DL_SOURCE_DIR/tests/fuzz/fat_corpus/fat12.img" "$image"
ln -sf "$image" "$scratch/images/link.img"
sum=$(md5sum <"$image")
for second in "$DLAUDIT" "$DLAUDITM"; do
  for spelling in "$image" "$scratch/images/../images/board.img@/" "$scratch/images/link.img@1"; do
    board
    rm -f "$scratch/hold"
    mkfifo "$scratch/hold"
    (cd "$scratch/c" && exec "$DLAUDITM" --drive "C=$image" <"$scratch/hold" \
      >"$scratch/first.out" 2>"$scratch/first.err") &
    first_pid=$!
    exec 3>"$scratch/hold"
    wait_for_prompt "$scratch/first.out" || true

    audit "$second" "$answers" --drive "C=$spelling" --drive "D=$scratch/d"
    expect_status 5
    [[ ! -s "$scratch/transcript" ]] || fail "image $spelling: the second run wrote to the console"
    [[ "$(cat "$scratch/stderr")" == "$(basename "$second"): drive C: ($image) is in use by another run of dlaudit or dlauditm" ]] ||
      fail "image $spelling: second run's message: $(cat "$scratch/stderr")"

    printf 'C\nS\nC\nC\nC\n' >&3
    exec 3>&-
    status=0
    wait "$first_pid" || status=$?
    expect_status 0
    [[ ! -s "$scratch/first.err" ]] || fail "image: the first run wrote to stderr: $(cat "$scratch/first.err")"
  done
done
[[ "$(md5sum <"$image")" == "$sum" ]] || fail "the image changed"

## Where drive C cannot be locked (here a directory the run may enter but not
## read), the run says so in one line on standard error and goes on; its
## document says "locked": false. With the lock held, neither is there.
board
mkdir -p "$scratch/out"
if ((EUID == 0)); then chown nobody "$scratch/out"; fi
screen_answers='D\nS\nD\nD\nD\n'
rm -f "$scratch/out/run.json"
audit_unprivileged "$DLAUDITM" "$screen_answers" --drive "D=$scratch/d" --json "$scratch/out/run.json"
expect_status 0
[[ ! -s "$scratch/stderr" ]] || fail "a run holding its drive C wrote to stderr: $(cat "$scratch/stderr")"
grep -qF '"locked":true,' "$scratch/out/run.json" || fail "the document does not say \"locked\":true"
cp "$scratch/transcript" "$scratch/locked.transcript"

chmod 0111 "$scratch/c"
rm -f "$scratch/out/run.json"
audit_unprivileged "$DLAUDITM" "$screen_answers" --drive "D=$scratch/d" --json "$scratch/out/run.json"
expect_status 0
[[ "$(cat "$scratch/stderr")" == "dlauditm: drive C: ($scratch/c) cannot be locked: Permission denied; another run on it at the same time is not kept out" ]] ||
  fail "unlocked run's message: $(cat "$scratch/stderr")"
grep -qF '"locked":false,' "$scratch/out/run.json" || fail "the document does not say \"locked\":false"
cmp -s "$scratch/transcript" "$scratch/locked.transcript" || fail "the unlocked run's transcript differs"

audit_unprivileged "$DLAUDITM" "$screen_answers" --drive "D=$scratch/d"
expect_status 0
[[ $(wc -l <"$scratch/stderr") == 1 ]] || fail "without --json: $(cat "$scratch/stderr")"
chmod 0755 "$scratch/c"

finish
