#!/usr/bin/env bash
## --fix-plan with --areas: the plan is a patch of the areas' own listings. An
## entry not on disk, or listed twice in one listing, goes with its
## continuation lines; a listed size that is not the file's is rewritten in
## its column; a file no listing names is added in its listing's form, before
## a "~" end line and the 0x1A, with the line ends the listing has. Applied
## with patch -p0, the audit run again finds only what the plan told it left
## out. One board in every form, its listings with CR LF, LF and CR line ends;
## both programs.
source "$(dirname "$0")/lib.bash"
command -v patch >/dev/null || skip "patch is not installed"
command -v zip >/dev/null || skip "zip is not installed"
export TZ=UTC0

board=$scratch/c/board

# put FILE END LINE...: FILE made of the lines, each ended by END (printf's
# escapes) but a line that ends in "<noend>", which is written without it.
put() {
  local file=$1 end=$2 line
  shift 2
  : >"$file"
  for line in "$@"; do
    if [[ "$line" == *'<noend>' ]]; then
      printf '%s' "${line%<noend>}" >>"$file"
    else
      printf "%s$end" "$line" >>"$file"
    fi
  done
}

# make_board END: the board in $board, every listing's lines ended by END.
make_board() {
  local end=$1
  rm -rf "$scratch/c"
  mkdir -p "$board"/{pcb,bytes,plain,descript,bare}
  printf 'x%.0s' {1..202} >"$board/pcb/PKZ204G.EXE"
  printf 'x%.0s' {1..45} >"$board/pcb/TREK.ARC"
  files "$board/pcb" ARJ.EXE UNLISTED.TXT VERYLONGNAME.TEXT
  put "$board/pcb/FILES.BBS" "$end" $'\xc9\xcd\xcd\xbb' \
    'PKZ204G.EXE       202  07-23-102 PKZip 2.04g' \
    '                              | the archiver' \
    '                              | of the time' \
    'TREK.ARC            46  01-02-92  Star Trek' \
    'ARJ.EXE           27K  03-01-93  rounded' \
    'GONE.ZIP        1,024  03-01-93  not there' \
    '                              | gone too' \
    'ARJ.EXE           27K  03-01-93  twice'
  printf '\x1a' >>"$board/pcb/FILES.BBS"

  printf 'x%.0s' {1..112} >"$board/bytes/SETUP.EXE"
  files "$board/bytes" "Long Name.zip" notes.txt
  put "$board/bytes/FILES.BBS" "$end" 'Files of this area' \
    'SETUP.EXE  12/15/2010 06:34 PM  1,112 Bytes' \
    '                                 the setup program' \
    '"Long Name.zip"  01/02/1999 11:05 AM  14 Bytes' \
    'gone.txt  01/02/1999 11:05 AM  1,000 Bytes' \
    '                                 gone'

  files "$board/plain" MODEM.DOC README.TXT "new file.txt"
  (cd "$board/plain" && printf 'A modem program\r\nfor the night\r\n' >file_id.diz &&
    zip -q MODEM.ZIP file_id.diz README.TXT && rm file_id.diz)
  put "$board/plain/FILES.BBS" "$end" 'MODEM.DOC   [0] terminal notes' $'\tfor the modem' \
    $'\t\tand more' 'MISSING.ZIP [3] not there' $'\tcontinued' '' '-----' \
    'README.TXT  [12] read me' '~' 'AFTER.ZIP after the end'

  files "$board/descript" "My Doc.txt" b.txt "two words.txt"
  put "$board/descript/DESCRIPT.ION" "$end" $'"My Doc.txt" minutes\x04\xc2' \
    $'"Gone Doc.txt" not there\x04\x01' 'b.txt notes<noend>'

  files "$board/bare" LONELY.TXT # and no listing
  find "$board" -type f -exec touch -d '2010-12-15 18:34' {} +
  printf 'pcb\nbytes\nplain\ndescript DESCRIPT.ION\nbare\n' >"$board/areas.txt"
}

report=("TREK     ARC  IN AREA 1 SIZE DIFFERS: LISTED 46, ON DISK 45"
  "GONE     ZIP  IN AREA 1 NOT FOUND ON DISK"
  "ARJ      EXE  DUPLICATED IN AREA 1 AND AREA 1"
  "SETUP    EXE  IN AREA 2 SIZE DIFFERS: LISTED 1112, ON DISK 112"
  "gone     txt  IN AREA 2 NOT FOUND ON DISK"
  "MISSING  ZIP  IN AREA 3 NOT FOUND ON DISK"
  "\"Gone Doc.txt\"  IN AREA 4 NOT FOUND ON DISK"
  "UNLISTED TXT  IN AREA 1 NOT FOUND IN LISTING"
  "VERYLONGNAME.TEXT  IN AREA 1 NOT FOUND IN LISTING"
  "notes    txt  IN AREA 2 NOT FOUND IN LISTING"
  "\"new file.txt\"  IN AREA 3 NOT FOUND IN LISTING"
  "MODEM    ZIP  IN AREA 3 NOT FOUND IN LISTING"
  "\"two words.txt\"  IN AREA 4 NOT FOUND IN LISTING"
  "LONELY   TXT  IN AREA 5 NOT FOUND IN LISTING")
left_out=("VERYLONGNAME.TEXT  IN AREA 1 NOT FOUND IN LISTING: no line of the form pcb names it as it is named"
  "LONELY   TXT  IN AREA 5 NOT FOUND IN LISTING: AREA 5 has no listing (board/bare/FILES.BBS), and the plan makes none: make it, then run the audit again")

# expect_file FILE END LINE...: FILE is exactly those lines, each ended by END.
expect_file() {
  local file=$1 end=$2
  shift 2
  put "$scratch/want" "$end" "$@"
  cmp -s "$file" "$scratch/want" ||
    fail "$file (${end}) differs: $(diff <(od -c "$file") <(od -c "$scratch/want") | head -12)"
}

for end in '\r\n' '\n' '\r'; do
  for program in "$DLAUDIT" "$DLAUDITM"; do
    make_board "$end"
    audit "$program" 'F\n' --areas board/areas.txt --fix-plan plan.diff
    expect_status 0
    expect_report "${report[@]}"
    got=$(sed -n 's/^[a-z]*: --fix-plan plan\.diff: not mended: //p' "$scratch/stderr")
    [[ "$got" == "$(printf '%s\n' "${left_out[@]}")" ]] || fail "left out ($end): $got"

    (cd "$scratch/c" && patch -p0 <plan.diff >"$scratch/patch.out" 2>&1) ||
      fail "patch ($end): $(head -c 400 "$scratch/patch.out")"
    grep -q 'fuzz\|offset\|FAILED' "$scratch/patch.out" && fail "patch does not fit: $(cat "$scratch/patch.out")"

    expect_file "$board/pcb/FILES.BBS" "$end" $'\xc9\xcd\xcd\xbb' \
      'PKZ204G.EXE       202  07-23-102 PKZip 2.04g' \
      '                              | the archiver' \
      '                              | of the time' \
      'TREK.ARC            45  01-02-92  Star Trek' \
      'ARJ.EXE           27K  03-01-93  rounded' \
      'UNLISTED.TXT       13  12-15-10' \
      $'\x1a<noend>'
    expect_file "$board/bytes/FILES.BBS" "$end" 'Files of this area' \
      'SETUP.EXE  12/15/2010 06:34 PM  112 Bytes' \
      '                                 the setup program' \
      '"Long Name.zip"  01/02/1999 11:05 AM  14 Bytes' \
      'notes.txt  12/15/2010 06:34 PM  10 Bytes'
    expect_file "$board/plain/FILES.BBS" "$end" 'MODEM.DOC   [0] terminal notes' \
      $'\tfor the modem' $'\t\tand more' '' '-----' 'README.TXT  [12] read me' \
      '"new file.txt"' 'MODEM.ZIP A modem program' '~' 'AFTER.ZIP after the end'
    expect_file "$board/descript/DESCRIPT.ION" "$end" $'"My Doc.txt" minutes\x04\xc2' \
      'b.txt notes' '"two words.txt"'

    # Run again: what is left is what the plan left out.
    audit "$program" 'F\n' --areas board/areas.txt
    expect_status 0
    expect_report "VERYLONGNAME.TEXT  IN AREA 1 NOT FOUND IN LISTING" \
      "LONELY   TXT  IN AREA 5 NOT FOUND IN LISTING"
  done
done

## A name that two areas list (--global-names) is the board's to choose: the
## plan leaves both lines.
rm -rf "$scratch/c"
files "$board/one" SAME.ZIP
files "$board/two" SAME.ZIP
listing "$board/one/FILES.BBS" 'SAME.ZIP one'
listing "$board/two/FILES.BBS" 'SAME.ZIP two'
printf 'one\ntwo\n' >"$board/areas.txt"
audit "$DLAUDIT" 'F\n' --areas board/areas.txt --global-names --fix-plan plan.diff
expect_status 0
expect_report "SAME     ZIP  DUPLICATED IN AREA 1 AND AREA 2"
[[ ! -s "$scratch/c/plan.diff" ]] || fail "a plan for a name of two areas: $(cat "$scratch/c/plan.diff")"
grep -qF 'not mended: SAME     ZIP  DUPLICATED IN AREA 1 AND AREA 2: AREA 1 lists it too, and the plan cannot choose between them' \
  "$scratch/stderr" || fail "the duplicate across areas is not told: $(cat "$scratch/stderr")"

finish
