#!/usr/bin/env bash
## A fix plan that cannot be written at the end (its disk full): the old plan
## stays, no temporary file is left, standard error says why, and the run
## that would have ended with 0 ends with 1. On a small tmpfs in a private
## mount namespace, so it needs root.
source "$(dirname "$0")/lib.bash"
require_root
command -v unshare >/dev/null || skip "unshare is not installed"
unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace here"

mkdir -p "$scratch/c/full" "$scratch/d"
files "$scratch/d" A.ZIP
# A listing of 100 files not there: a plan of some 10 kB for a disk of 4 kB.
lines=("DIR01  header")
for i in $(seq 100); do lines+=("$(printf 'GONE%04d.ZIP  %5d  a file of the board that went' "$i" "$i")"); done
listing "$scratch/c/DIR01" "${lines[@]}"
for program in "$DLAUDIT" "$DLAUDITM"; do
  status=0
  (cd "$scratch/c" && printf 'D\nF\nC\n\n\n' | unshare --mount --propagation private bash -c '
      mount -t tmpfs -o size=4k tmpfs full && echo "old plan" >full/plan.diff &&
      "$0" --drive D=../d --fix-plan full/plan.diff >../transcript 2>../stderr
      status=$?
      cat full/plan.diff >../plan.after; ls -a full >../listed
      exit $status' "$program") || status=$?
  expect_status 1
  [[ $(cat "$scratch/plan.after") == "old plan" ]] || fail "the old plan was not kept"
  [[ $(grep -c . "$scratch/listed") == 3 ]] || fail "left beside the plan: $(cat "$scratch/listed")"
  grep -qxF "$(basename "$program"): --fix-plan full/plan.diff: No space left on device" "$scratch/stderr" ||
    fail "standard error: $(cat "$scratch/stderr")"
done

finish
