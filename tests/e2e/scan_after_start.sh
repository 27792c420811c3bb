#!/usr/bin/env bash
## The scan sees each drive as it is when the scan runs, also where the check
## of --json's or --printer's target read the drive's directory at start: a
## file made, removed or renamed while the run waits at its first question is
## reported as a run started after the change reports it.
source "$(dirname "$0")/lib.bash"

d=$scratch/d
banner="DLAUDIT BY R. HARTLEY  DATA (555) 201-7734  VOICE (555) 201-7730"
answers='D\nF\nD\nD\nD\n'

board() {
  rm -rf "$d" "$scratch/c"
  files "$d" A.ZIP B.ZIP KEPT.ARC
  listing "$d/DIR01" "FILES OF D" "A.ZIP   10  first" "B.ZIP   10  second" "C.ZIP   10  third"
  # A directory changed a moment ago is listed again whatever happens; one
  # changed an hour ago is the one whose first listing the scan may take.
  touch -d '1 hour ago' "$d"
  mkdir -p "$scratch/c"
  echo "the document of the run before" >"$scratch/doc.json"
  echo "what was printed before" >"$scratch/printed"
}

# What happens to drive D while the run waits.
changes=(
  "nothing|:"
  "a file made|echo new >$d/NEW.ZIP"
  "a file removed|rm $d/B.ZIP"
  "a file renamed|mv $d/B.ZIP $d/C.ZIP"
  "a file replaced by a directory|rm $d/A.ZIP && mkdir $d/A.ZIP"
  "a file written, no entry changed|echo more >>$d/KEPT.ARC"
)
targets=("--json $scratch/doc.json" "--printer $scratch/printed")

for program in "$DLAUDIT" "$DLAUDITM"; do
  for target in "${targets[@]}"; do
    for change in "${changes[@]}"; do
      what=${change%%|*}
      board
      # shellcheck disable=SC2086 # the target is an option and its path
      held "$program" "" --drive "D=$d" $target
      wait_for_line "$banner" || continue
      bash -c "${change#*|}"
      printf '%b' "$answers" >&3
      exec 3>&-
      status=0
      wait "$held_pid" || status=$?
      expect_status 0
      cp "$scratch/c/BBS.ERR" "$scratch/held.err"
      # The same board, as changed, audited from the start.
      rm -rf "$scratch/c"
      audit "$program" "$answers" --drive "D=$d"
      cmp -s "$scratch/held.err" "$scratch/c/BBS.ERR" ||
        fail "$(basename "$program") $target, $what: the report is not the changed board's:" \
          "$(diff -a <(tr -d '\r\032' <"$scratch/held.err") <(tr -d '\r\032' <"$scratch/c/BBS.ERR"))"
    done
  done
done
finish
