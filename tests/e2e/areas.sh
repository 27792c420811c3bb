#!/usr/bin/env bash
## --areas FILE: each file area's own listing against the area's own files.
## The areas file's quotes, IGNORE, a missing area, paths matched in any
## case, an L:\ path and a listing in its own form, in both programs: the
## report and the transcript byte for byte; --strict and --global-names; a
## malformed areas file refused before anything is touched.
source "$(dirname "$0")/lib.bash"

board=$scratch/board
rm -rf "$board" "$scratch/d"
mkdir -p "$board/dl/games/SUBDIR" "$board/dl/Long Name" "$scratch/d/util/arc"
files "$board/dl/games" MODEM.DOC TREK.ARC readme.txt 00-index.txt .hidden
printf '; Games of the board\r\nMODEM.DOC    [0] terminal notes\r\n\tcontinued on a tab\r\n' \
  >"$board/dl/games/files.bbs"
printf 'TREK.ARC     [3] star trek\r\nOLD.ZIP      [1] gone\r\nSUBDIR       a directory\r\n' \
  >>"$board/dl/games/files.bbs"
printf 'MODEM.DOC    [0] again\r\n\x1a' >>"$board/dl/games/files.bbs"
files "$board/dl/Long Name" setup.exe "My Document.txt" "extra file.zip"
printf 'setup.exe     the setup\n"My Document.txt" minutes\n' >"$board/dl/Long Name/00 files.bbs"
printf 'x' >"$scratch/d/util/arc/PKZ204G.EXE"
printf 'abc' >"$scratch/d/util/arc/LHA.EXE"
files "$scratch/d/util/arc" ARJ.EXE TREK.ARC
{
  printf 'PKZ204G.EXE         1  07-23-102 PKZip 2.04g\r\n'
  printf '                              | the archiver\r\n'
  printf 'ARJ.EXE           27K  03-01-93  rounded, never compared\r\n'
  printf 'LHA.EXE           300  03-01-93  LHA\r\n'
  printf 'TREK.ARC            9  03-01-93  the same game\r\n\x1a'
} >"$scratch/d/util/arc/FILES.BBS"
cat >"$board/areas.txt" <<'AREAS'
# the board's file areas
IGNORE 00-INDEX.TXT
dl/GAMES
"dl/Long Name"   "00 files.bbs"   plain
MISSING
D:\UTIL\ARC      FILES.BBS        pcb
AREAS

report=("OLD      ZIP  IN AREA 1 NOT FOUND ON DISK"
  "MODEM    DOC  DUPLICATED IN AREA 1 AND AREA 1"
  "LHA      EXE  IN AREA 4 SIZE DIFFERS: LISTED 300, ON DISK 3"
  "readme   txt  IN AREA 1 NOT FOUND IN LISTING"
  "\"extra file.zip\"  IN AREA 2 NOT FOUND IN LISTING")
transcript="
DLAUDIT BY R. HARTLEY  DATA (555) 201-7734  VOICE (555) 201-7730

ONE MOMENT PLEASE

OUTPUT TO PRINTER, FILE (BBS.ERR), OR SCREEN? (P/F/S) F

CHECKING AREA 1 dl/GAMES
CHECKING AREA 2 dl/Long Name
CHECKING AREA 3 MISSING
CAN'T OPEN AREA 3
CHECKING AREA 4 D:\\UTIL\\ARC

"

for program in "$DLAUDIT" "$DLAUDITM"; do
  ## The banner and the one-key choice; no drive is asked for. BBS.ERR and
  ## BBS.TMP stay on drive C.
  rm -rf "$scratch/c"
  audit "$program" 'F\n' --areas "$board/areas.txt" --drive "D=$scratch/d"
  expect_status 0
  expect_report "${report[@]}"
  printf '%s' "$transcript" | cmp -s - "$scratch/transcript" ||
    fail "transcript differs: $(diff <(printf '%s' "$transcript") "$scratch/transcript" | head -10)"
  if [[ "$program" == "$DLAUDIT" ]]; then
    [[ -f "$scratch/c/BBS.TMP" ]] || fail "dlaudit left no BBS.TMP on drive C"
  fi

  ## --strict: the area that could not be opened fails a finished run.
  audit "$program" 'F\n' --areas "$board/areas.txt" --drive "D=$scratch/d" --strict
  expect_status 6
  expect_report "${report[@]}"

  ## --global-names: a name listed in two areas is a duplicate too.
  audit "$program" 'F\n' --areas "$board/areas.txt" --drive "D=$scratch/d" --global-names
  expect_status 0
  expect_report "${report[@]:0:3}" "TREK     ARC  DUPLICATED IN AREA 1 AND AREA 4" "${report[@]:3}"

  ## On the screen the findings stand among the CHECKING lines.
  audit "$program" 's\n' --areas "$board/areas.txt" --drive "D=$scratch/d"
  expect_status 0
  for line in "OLD      ZIP  IN AREA 1 NOT FOUND ON DISK" "CHECKING AREA 2 dl/Long Name" \
    "\"extra file.zip\"  IN AREA 2 NOT FOUND IN LISTING"; do
    expect_transcript_has "$line"
  done
done

## The catalogue's limits hold for all areas together: 1,501 files in two
## areas are dlauditm's OVERFLOW, and within dlaudit's 32,767.
mkdir -p "$scratch/many/one" "$scratch/many/two"
(cd "$scratch/many/one" && seq -f 'F%04g.ZIP' 1 750 | xargs touch)
(cd "$scratch/many/two" && seq -f 'F%04g.ZIP' 1 751 | xargs touch)
printf 'one\ntwo\n' >"$scratch/many/areas.txt"
audit "$DLAUDITM" 'F\n' --areas "$scratch/many/areas.txt"
expect_status 3
expect_transcript_has "OVERFLOW"
audit "$DLAUDIT" 'F\n' --areas "$scratch/many/areas.txt"
expect_status 0
[[ $(tr -d '\r\032\000' <"$scratch/c/BBS.ERR" | grep -c 'NOT FOUND IN LISTING') == 1501 ]] ||
  fail "dlaudit did not report the 1,501 files of two areas"
expect_transcript_has "CAN'T OPEN AREA 2"

## A malformed areas file, or one that cannot be read, is one line on
## standard error naming it (and its line), status 2, and nothing touched.
printf 'dl/GAMES\n"dl/Long Name\n' >"$scratch/bad.txt"
printf 'Q:\\DL\n' >"$scratch/unmapped.txt"
for program in "$DLAUDIT" "$DLAUDITM"; do
  name=$(basename "$program")
  for case in "$scratch/bad.txt|line 2: a quote is not closed" \
    "$scratch/unmapped.txt|line 1: drive Q: is not mapped (--drive Q=DIR)" \
    "$scratch/none.txt|No such file or directory"; do
    file=${case%%|*}
    rm -rf "$scratch/c"
    audit "$program" 'F\n' --areas "$file"
    expect_status 2
    [[ "$(cat "$scratch/stderr")" == "$name: --areas $file: ${case#*|}" ]] ||
      fail "$name --areas $file: $(cat "$scratch/stderr")"
    [[ ! -s "$scratch/transcript" && ! -e "$scratch/c/BBS.TMP" ]] || fail "$name touched the run for $file"
  done
  ## The areas' files are the board's: the run's own files may not be one.
  for case in "--json $board/dl/games/MODEM.DOC|is a file of area 1 ($board/dl/games)" \
    "--json $board/dl/games/audit.json|would be a file of area 1 ($board/dl/games)" \
    "--printer $scratch/d/util/arc/report.prn|would be a file of area 4 ($scratch/d/util/arc)" \
    "--json $board/areas.txt|is the areas file ($board/areas.txt)" \
    "--fix-plan $board/dl/games/plan.diff|would be a file of area 1 ($board/dl/games)"; do
    option=${case%%|*}
    # shellcheck disable=SC2086 # the option and its value are split on purpose
    audit "$program" 'F\n' --areas "$board/areas.txt" --drive "D=$scratch/d" $option
    expect_status 2
    [[ "$(cat "$scratch/stderr")" == "$name: $option: ${case#*|}" ]] ||
      fail "$name $option: $(cat "$scratch/stderr")"
  done
  for case in "--global-names|--global-names wants --areas" \
    "--areas $board/areas.txt --archives|--archives takes no --areas"; do
    # shellcheck disable=SC2086 # the options are split on purpose
    audit "$program" 'F\n' ${case%%|*}
    expect_status 2
    [[ "$(cat "$scratch/stderr")" == "$name: ${case#*|}" ]] ||
      fail "$name ${case%%|*}: $(cat "$scratch/stderr")"
  done
done

finish
