#!/usr/bin/env bash
## A file the content checks may not read (another user's 0600 file) is one
## report line, "NOT READABLE", in its place among the content lines, and in
## the JSON document as "not_readable"; the checks go on with the other files,
## and it is the copy of no file, though its bytes are. So is one that no
## compare reads (a size of its own, 0 bytes), and one whose host name is not
## its DOS name.
source "$(dirname "$0")/lib.bash"
command -v jq >/dev/null || skip "jq is not installed"

d=$scratch/d
mkdir -p "$d"
echo same >"$d/A.ZIP"
echo same >"$d/B.ZIP"
echo same >"$d/SECRET.ZIP"
: >"$d/EMPTY.TXT"
# Run as root, the run is nobody's, and the file root's; run as anyone else,
# the file is theirs but without a permission.
if ((EUID == 0)); then chmod 600 "$d/SECRET.ZIP"; else chmod 000 "$d/SECRET.ZIP"; fi

for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -rf "$scratch/c"
  audit_unprivileged "$program" 'D\nF\n\n\n\n' --drive "D=$d" --same-content --empty --json audit.json
  expect_status 0
  expect_transcript_lacks "ERROR"
  expect_report "A        ZIP  ON DRIVE D NOT FOUND IN DIR" \
    "B        ZIP  ON DRIVE D NOT FOUND IN DIR" \
    "EMPTY    TXT  ON DRIVE D NOT FOUND IN DIR" \
    "SECRET   ZIP  ON DRIVE D NOT FOUND IN DIR" \
    "B        ZIP  ON DRIVE D SAME CONTENT AS A        ZIP ON DRIVE D" \
    "EMPTY    TXT  ON DRIVE D EMPTY ON DISK" \
    "SECRET   ZIP  ON DRIVE D NOT READABLE"
  got=$(jq -c '[.findings[] | select(.kind == "not_readable")], .end' "$scratch/c/audit.json" 2>&1)
  want='[{"kind":"not_readable","key":"SECRET   ZIP","drive":"D","host_name":"SECRET.ZIP","text":"SECRET   ZIP  ON DRIVE D NOT READABLE"}]
{"how":"normal","exit_status":0}'
  [[ "$got" == "$want" ]] || fail "$(basename "$program"): the document says $got"
done

e=$scratch/e
mkdir -p "$e"
echo "a size of its own" >"$e/ALONE.ZIP"
: >"$e/NIL.DAT"
echo same >"$e/C.ZIP"
echo same >"$e/hidden.zip"
echo same >"$e/D.ZIP"
for file in ALONE.ZIP NIL.DAT hidden.zip; do
  if ((EUID == 0)); then chmod 600 "$e/$file"; else chmod 000 "$e/$file"; fi
done
for options in "--same-content --empty" "--empty" "--same-content"; do
  for program in "$DLAUDIT" "$DLAUDITM"; do
    rm -rf "$scratch/c"
    # shellcheck disable=SC2086
    audit_unprivileged "$program" 'D\nF\n\n\n\n' --drive "D=$e" $options
    expect_status 0
    lines=("ALONE    ZIP  ON DRIVE D NOT FOUND IN DIR" "C        ZIP  ON DRIVE D NOT FOUND IN DIR"
      "D        ZIP  ON DRIVE D NOT FOUND IN DIR" "HIDDEN   ZIP  ON DRIVE D NOT FOUND IN DIR"
      "NIL      DAT  ON DRIVE D NOT FOUND IN DIR" "ALONE    ZIP  ON DRIVE D NOT READABLE")
    [[ $options == *same-content* ]] && lines+=("D        ZIP  ON DRIVE D SAME CONTENT AS C        ZIP ON DRIVE D")
    lines+=("HIDDEN   ZIP  ON DRIVE D NOT READABLE" "NIL      DAT  ON DRIVE D NOT READABLE")
    expect_report "${lines[@]}"
  done
done

finish
