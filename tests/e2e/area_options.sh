#!/usr/bin/env bash
## The options in the mode of --areas, in both programs: --unseen names what
## each area holds beside its files, --fold-case matches a listing's names in
## any case, --same-content and --empty read the files of all areas; the JSON
## document tells each finding's area and the files' host names.
source "$(dirname "$0")/lib.bash"
command -v jq >/dev/null || skip "jq is not installed"

board=$scratch/board
rm -rf "$board"
mkdir -p "$board/one/SUBDIR" "$board/two"
printf 'same bytes' >"$board/one/Copy.zip"
printf 'same bytes' >"$board/two/copy.zip"
: >"$board/two/EMPTY.TXT"
files "$board/one" readme.txt
mkfifo "$board/one/PIPE"
ln -s nowhere "$board/one/DANGLE"
ln -s SUBDIR "$board/one/DIRLINK"
ln -s readme.txt "$board/one/LINK.TXT"
printf 'README.TXT  notes\r\nCOPY.ZIP    the file\r\nLINK.TXT    a link\r\nSUBDIR      there\r\n' \
  >"$board/one/FILES.BBS"
printf 'copy.zip  the copy\r\nEMPTY.TXT  empty\r\n' >"$board/two/FILES.BBS"
printf 'one\ntwo\n' >"$board/areas.txt"

unseen=("DANGLE  IN AREA 1 NOT VISIBLE: BROKEN LINK"
  "DIRLINK  IN AREA 1 NOT VISIBLE: LINK NOT FOLLOWED"
  "PIPE  IN AREA 1 NOT VISIBLE: NOT A REGULAR FILE"
  "SUBDIR  IN AREA 1 NOT VISIBLE: DIRECTORY")
for program in "$DLAUDIT" "$DLAUDITM"; do
  ## Names keep their case: README.TXT and COPY.ZIP are not on disk.
  audit "$program" 'F\n' --areas "$board/areas.txt" --unseen
  expect_status 0
  expect_report "README   TXT  IN AREA 1 NOT FOUND ON DISK" "COPY     ZIP  IN AREA 1 NOT FOUND ON DISK" \
    "Copy     zip  IN AREA 1 NOT FOUND IN LISTING" "readme   txt  IN AREA 1 NOT FOUND IN LISTING" \
    "${unseen[@]}"

  ## --fold-case: the listing's names found in any case, keys shown in upper
  ## case; the content checks across the areas (the link is its file's copy).
  audit "$program" 'F\n' --areas "$board/areas.txt" --fold-case --same-content --empty \
    --json "$scratch/run.json"
  expect_status 0
  expect_report "README   TXT  IN AREA 1 SAME CONTENT AS LINK     TXT IN AREA 1" \
    "COPY     ZIP  IN AREA 2 SAME CONTENT AS COPY     ZIP IN AREA 1" \
    "EMPTY    TXT  IN AREA 2 EMPTY ON DISK"
done

got=$(jq -c '.findings[1:]' "$scratch/run.json")
want='[{"kind":"same_content","key":"COPY     ZIP","area":2,"host_name":"copy.zip",'
want+='"earlier_key":"COPY     ZIP","earlier_area":1,"earlier_host_name":"Copy.zip",'
want+='"text":"COPY     ZIP  IN AREA 2 SAME CONTENT AS COPY     ZIP IN AREA 1"},'
want+='{"kind":"empty_on_disk","key":"EMPTY    TXT","area":2,"host_name":"EMPTY.TXT",'
want+='"text":"EMPTY    TXT  IN AREA 2 EMPTY ON DISK"}]'
[[ "$got" == "$want" ]] || fail "JSON content findings: $got"
got=$(jq -c '.options' "$scratch/run.json")
want="{\"fold_case\":true,\"unseen\":false,\"strict\":false,\"same_content\":true,\"empty\":true,"
want+="\"areas\":\"$board/areas.txt\",\"global_names\":false}"
[[ "$got" == "$want" ]] || fail "JSON options: $got"
got=$(jq -c '[.answers, .files, .listings]' "$scratch/run.json")
[[ "$got" == '[{"drives":null,"output":"F","download":null,"upload":null,"system":null},5,[]]' ]] ||
  fail "JSON answers, files and listings: $got"

finish
