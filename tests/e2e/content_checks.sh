#!/usr/bin/env bash
## --same-content and --empty in both programs: the lines they add after the
## final pass, byte for byte, and the one screen line "COMPARING CONTENTS";
## without the options, nothing changes. (The count a terminal shows after that
## line: content_count_terminal.sh.)
source "$(dirname "$0")/lib.bash"

d=$scratch/d
e=$scratch/e
mkdir -p "$d" "$e"
# Two files of one size over two pieces of a read, but for the last byte.
head -c 1500000 /dev/urandom >"$scratch/random"
{ cat "$scratch/random"; printf 'A'; } >"$d/LASTA.ZIP"
{ cat "$scratch/random"; printf 'B'; } >"$d/LASTB.ZIP"
# Equal files on two drives, one of them past a piece.
head -c 2500000 /dev/urandom >"$d/BIG1.ZIP"
cp "$d/BIG1.ZIP" "$e/BIG2.ZIP"
printf 'terminal notes\n' >"$d/MODEM.DOC"
cp "$d/MODEM.DOC" "$e/MODEM2.DOC"
# Three copies of one file, and a fourth file of their size but other bytes.
printf 'arc of the board\n' >"$d/X1.ARC"
cp "$d/X1.ARC" "$d/X2.ARC"
cp "$d/X1.ARC" "$e/X3.ARC"
printf 'Arc of the board\n' >"$e/Y.ARC"
# Two empty files: each is empty on disk, neither is the other's copy.
: >"$d/EMPTY.TXT"
: >"$e/NIL.DAT"
listing "$d/DIR01" "HEADER" "MODEM.DOC" "LASTA.ZIP" "LASTB.ZIP" "X1.ARC" "BIG1.ZIP" "EMPTY.TXT"

drives=(--drive "D=$d" --drive "E=$e")
answers='DE\nF\nD\n\n\n'
not_in_dir=("BIG2     ZIP  ON DRIVE E NOT FOUND IN DIR"
  "DIR01         ON DRIVE D NOT FOUND IN DIR"
  "MODEM2   DOC  ON DRIVE E NOT FOUND IN DIR"
  "NIL      DAT  ON DRIVE E NOT FOUND IN DIR"
  "X2       ARC  ON DRIVE D NOT FOUND IN DIR"
  "X3       ARC  ON DRIVE E NOT FOUND IN DIR"
  "Y        ARC  ON DRIVE E NOT FOUND IN DIR")
# In catalogue order, each copy naming the earliest file of its bytes.
same=("BIG2     ZIP  ON DRIVE E SAME CONTENT AS BIG1     ZIP ON DRIVE D"
  "MODEM2   DOC  ON DRIVE E SAME CONTENT AS MODEM    DOC ON DRIVE D"
  "X2       ARC  ON DRIVE D SAME CONTENT AS X1       ARC ON DRIVE D"
  "X3       ARC  ON DRIVE E SAME CONTENT AS X1       ARC ON DRIVE D")
empty=("EMPTY    TXT  ON DRIVE D EMPTY ON DISK"
  "NIL      DAT  ON DRIVE E EMPTY ON DISK")
both=("${same[0]}" "${empty[0]}" "${same[1]}" "${empty[1]}" "${same[2]}" "${same[3]}")

for program in "$DLAUDIT" "$DLAUDITM"; do
  name=$(basename "$program")
  ## Without the options: the report and the transcript as they always were.
  audit "$program" "$answers" "${drives[@]}"
  expect_status 0
  expect_report "${not_in_dir[@]}"
  expect_transcript_lacks "COMPARING"
  cp "$scratch/transcript" "$scratch/plain-$name"

  ## Both: one line more on the screen, before the program end's line end.
  audit "$program" "$answers" "${drives[@]}" --same-content --empty
  expect_status 0
  expect_report "${not_in_dir[@]}" "${both[@]}"
  { head -n -1 "$scratch/plain-$name"; echo "COMPARING CONTENTS"; tail -n 1 "$scratch/plain-$name"; } |
    cmp -s - "$scratch/transcript" ||
    fail "$name: transcript differs: $(diff "$scratch/plain-$name" "$scratch/transcript" | head -5)"

  ## --empty alone reads no file's bytes and shows nothing more.
  audit "$program" "$answers" "${drives[@]}" --empty
  expect_status 0
  expect_report "${not_in_dir[@]}" "${empty[@]}"
  cmp -s "$scratch/plain-$name" "$scratch/transcript" || fail "$name --empty: transcript differs"

  audit "$program" "$answers" "${drives[@]}" --same-content
  expect_status 0
  expect_report "${not_in_dir[@]}" "${same[@]}"
done

## On the screen the lines follow "COMPARING CONTENTS".
audit "$DLAUDITM" 'DE\nS\nD\n\n\n' "${drives[@]}" --same-content
expect_status 0
tail -n 6 "$scratch/transcript" | cmp -s - <(printf '%s\n' "COMPARING CONTENTS" "${same[@]}" "") ||
  fail "screen: $(tail -n 6 "$scratch/transcript")"

## The same drive typed twice catalogues every file twice; each second entry
## is the same content as the first. Empty files stay empty only.
audit "$DLAUDITM" 'EE\nF\n\n\n\n' --drive "E=$e" --same-content --empty
expect_status 0
expect_report "BIG2     ZIP  ON DRIVE E NOT FOUND IN DIR" "BIG2     ZIP  ON DRIVE E NOT FOUND IN DIR" \
  "MODEM2   DOC  ON DRIVE E NOT FOUND IN DIR" "MODEM2   DOC  ON DRIVE E NOT FOUND IN DIR" \
  "NIL      DAT  ON DRIVE E NOT FOUND IN DIR" "NIL      DAT  ON DRIVE E NOT FOUND IN DIR" \
  "X3       ARC  ON DRIVE E NOT FOUND IN DIR" "X3       ARC  ON DRIVE E NOT FOUND IN DIR" \
  "Y        ARC  ON DRIVE E NOT FOUND IN DIR" "Y        ARC  ON DRIVE E NOT FOUND IN DIR" \
  "BIG2     ZIP  ON DRIVE E SAME CONTENT AS BIG2     ZIP ON DRIVE E" \
  "MODEM2   DOC  ON DRIVE E SAME CONTENT AS MODEM2   DOC ON DRIVE E" \
  "NIL      DAT  ON DRIVE E EMPTY ON DISK" "NIL      DAT  ON DRIVE E EMPTY ON DISK" \
  "X3       ARC  ON DRIVE E SAME CONTENT AS X3       ARC ON DRIVE E" \
  "Y        ARC  ON DRIVE E SAME CONTENT AS Y        ARC ON DRIVE E"

finish
