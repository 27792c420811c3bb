#!/usr/bin/env bash
## --unseen: after the final pass, one report line for every entry of a
## scanned drive's directory that no drive shows, with why; the same in the
## JSON document. Without it, none of these lines.
source "$(dirname "$0")/lib.bash"
command -v jq >/dev/null || skip "jq is not installed"

board() {
  rm -rf "$scratch/c" "$scratch/d" "$scratch/e"
  mkdir -p "$scratch/c" "$scratch/d/SUBDIR" "$scratch/e"
  files "$scratch/d" MODEM.DOC modem.doc "long name.zip" .profile
  : >"$scratch/d/ctl"$'\x01\x1b'"x"
  mkfifo "$scratch/d/PIPE"
  ln -s nowhere "$scratch/d/DANGLE"
  ln -s SUBDIR "$scratch/d/DIRLINK"
  files "$scratch/e" NEW.ARC new.arc
  listing "$scratch/d/DIR01" "header" "MODEM.DOC   notes"
}

# In host-name byte order: "." before upper case before lower case.
unseen_d=(".profile  ON DRIVE D NOT VISIBLE: NOT AN 8.3 NAME"
  "DANGLE  ON DRIVE D NOT VISIBLE: BROKEN LINK"
  "DIRLINK  ON DRIVE D NOT VISIBLE: LINK NOT FOLLOWED"
  "PIPE  ON DRIVE D NOT VISIBLE: NOT A REGULAR FILE"
  "SUBDIR  ON DRIVE D NOT VISIBLE: DIRECTORY"
  "ctl??x  ON DRIVE D NOT VISIBLE: NOT AN 8.3 NAME"
  "long name.zip  ON DRIVE D NOT VISIBLE: NOT AN 8.3 NAME"
  "modem.doc  ON DRIVE D NOT VISIBLE: SAME DOS NAME AS MODEM.DOC")

audit_lines=("DIR01         ON DRIVE D NOT FOUND IN DIR"
  "DIR01         ON DRIVE d NOT FOUND IN DIR"
  "MODEM    DOC  ON DRIVE d NOT FOUND IN DIR"
  "NEW      ARC  ON DRIVE E NOT FOUND IN DIR")

for program in "$DLAUDIT" "$DLAUDITM"; do
  ## Drives in the order typed, each once (the drive typed twice is scanned
  ## twice); the audit's own lines come first.
  board
  audit "$program" 'EDd\nF\nD\n\n\n' --drive "D=$scratch/d" --drive "E=$scratch/e" --unseen \
    --json "$scratch/run.json"
  expect_status 0
  expect_report "${audit_lines[@]}" \
    "new.arc  ON DRIVE E NOT VISIBLE: SAME DOS NAME AS NEW.ARC" \
    "${unseen_d[@]}"

  ## Without the option the same board reports none of them.
  audit "$program" 'EDd\nF\nD\n\n\n' --drive "D=$scratch/d" --drive "E=$scratch/e"
  expect_status 0
  expect_report "${audit_lines[@]}"
done

## In the JSON document: kind not_visible with drive, host name (control bytes
## kept) and reason.
got=$(jq -c '[.findings[] | select(.kind == "not_visible")][0:3]' "$scratch/run.json")
want='[{"kind":"not_visible","drive":"E","host_name":"new.arc","reason":"SAME DOS NAME AS NEW.ARC",'
want+='"same_as":"NEW.ARC","text":"new.arc  ON DRIVE E NOT VISIBLE: SAME DOS NAME AS NEW.ARC"},'
want+='{"kind":"not_visible","drive":"D","host_name":".profile","reason":"NOT AN 8.3 NAME",'
want+='"text":".profile  ON DRIVE D NOT VISIBLE: NOT AN 8.3 NAME"},'
want+='{"kind":"not_visible","drive":"D","host_name":"DANGLE","reason":"BROKEN LINK",'
want+='"text":"DANGLE  ON DRIVE D NOT VISIBLE: BROKEN LINK"}]'
[[ "$got" == "$want" ]] || fail "JSON not_visible findings: $got"
got=$(jq -r '.findings[] | select(.host_name // "" | startswith("ctl")) | .host_name' "$scratch/run.json")
[[ "$got" == "ctl"$'\x01\x1b'"x" ]] || fail "JSON host name with control bytes: $(od -c <<<"$got")"

finish
