#!/usr/bin/env bash
## A symbolic link in a drive is followed only when it belongs to root, to the
## owner of the drive's directory, or to whoever runs the audit. Anyone else's
## link (a caller's upload pointing at a private file) is no file of the board:
## the scan and the listing search do not see it, and opening it as a listing
## gives "CAN'T OPEN". Not a byte of its target reaches the report.
source "$(dirname "$0")/lib.bash"
require_root

caller=4242
owner=4343
rm -rf "$scratch/c"
files "$scratch/c" A.TXT
listing "$scratch/c/DIR01" "header" "A.TXT"
listing "$scratch/public" "header" "A.TXT"
printf 'private\r\nTOPSECRET.KEY 0xdeadbeef\r\nPASSWORD.TXT hunter2\r\n' >"$scratch/private"
chmod 600 "$scratch/private"
chown "$owner" "$scratch/c"
for name in DIR02 DIR99 BBSYSTEM; do
  ln -s "$scratch/private" "$scratch/c/$name"
  chown -h "$caller:$caller" "$scratch/c/$name"
done
ln -s "$scratch/public" "$scratch/c/DIR03" # root's
ln -s "$scratch/public" "$scratch/c/DIR04"
chown -h "$owner" "$scratch/c/DIR04" # the drive owner's

for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -f "$scratch/c/BBS.ERR" "$scratch/c/BBS.TMP"
  audit "$program" 'C\nF\nC\nC\nC\n'
  expect_status 0
  expect_transcript_lacks "CHECKING C:DIR02"
  for line in "CHECKING C:DIR03" "CHECKING C:DIR04" "CHECKING C:DIR99" "CAN'T OPEN C:DIR99" \
    "CHECKING C:BBSYSTEM" "CAN'T OPEN C:BBSYSTEM"; do
    expect_transcript_has "$line"
  done
  ! grep -qaE 'TOPSECRE|PASSWORD|DIR02|DIR99|BBSYSTEM' "$scratch/c/BBS.ERR" ||
    fail "the private file or its links reached BBS.ERR"
  work_file_of "$program"
  expect_report "A        TXT  DUPLICATED IN DIR 1 AND DIR03" \
    "A        TXT  DUPLICATED IN DIR 3 AND DIR04" \
    "${work_file[@]}" \
    "DIR01         ON DRIVE C NOT FOUND IN DIR" \
    "DIR03         ON DRIVE C NOT FOUND IN DIR" \
    "DIR04         ON DRIVE C NOT FOUND IN DIR"
done

## The upload listing DIR99 and the system listing BBSYSTEM are opened by their
## names, without a search. A link of that name (in either case) that belongs
## to nobody, in drives of root's, run as root, pointing at a file only root
## may read, is no file either: "CAN'T OPEN", and not a byte of that file
## reaches the transcript, standard error, BBS.ERR, BBS.TMP or the JSON
## document, whatever the options read.
printf 'header\r\nSECRET7F.KEY hunter2\r\n\x1a' >"$scratch/rootonly"
chmod 600 "$scratch/rootonly"
chown 0:0 "$scratch/rootonly"
for names in "DIR99 BBSYSTEM" "dir99 BbSystem"; do
  read -r upload system <<<"$names"
  rm -rf "$scratch/c" "$scratch/e" "$scratch/f"
  files "$scratch/c" A.TXT
  listing "$scratch/c/DIR01" "header" "A.TXT"
  mkdir -p "$scratch/e" "$scratch/f"
  ln -s "$scratch/rootonly" "$scratch/e/$upload"
  ln -s "$scratch/rootonly" "$scratch/f/$system"
  chown -h nobody "$scratch/e/$upload" "$scratch/f/$system"
  for program in "$DLAUDIT" "$DLAUDITM"; do
    rm -f "$scratch/c/BBS.ERR" "$scratch/c/BBS.TMP" "$scratch/run.json"
    audit "$program" 'CEF\nF\nC\nE\nF\n' --drive "E=$scratch/e" --drive "F=$scratch/f" \
      --json "$scratch/run.json" --unseen --same-content --empty
    expect_status 0
    for line in "CHECKING E:DIR99" "CAN'T OPEN E:DIR99" "CHECKING F:BBSYSTEM" \
      "CAN'T OPEN F:BBSYSTEM"; do
      expect_transcript_has "$line"
    done
    for file in transcript stderr c/BBS.ERR c/BBS.TMP run.json; do
      [[ -e "$scratch/$file" ]] || continue
      ! grep -qaE 'SECRET|hunter2' "$scratch/$file" || fail "$names: the private file reached $file"
    done
    grep -qF '{"name":"E:DIR99","result":"cant_open","naming_lines":0}' "$scratch/run.json" ||
      fail "$names: the document does not say E:DIR99 could not be opened"
    work_file_of "$program"
    expect_report "${work_file[@]}" \
      "DIR01         ON DRIVE C NOT FOUND IN DIR" \
      "$upload  ON DRIVE E NOT VISIBLE: LINK NOT FOLLOWED" \
      "$system  ON DRIVE F NOT VISIBLE: LINK NOT FOLLOWED"
  done
done

finish
