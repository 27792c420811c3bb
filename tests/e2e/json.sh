#!/usr/bin/env bash
## --json FILE: the run as one JSON document. The sample board's document held
## against its BBS.ERR line for line; a document after every way a run ends;
## the old document replaced whole; and nothing else of the run changes.
source "$(dirname "$0")/lib.bash"
command -v jq >/dev/null || skip "jq is not installed"

json=$scratch/run.json

# field PATH: one value of the document, raw.
field() { jq -r "$1" "$json"; }

# expect_field PATH VALUE
expect_field() {
  local got
  got=$(jq -c "$1" "$json" 2>&1) || got="(no document: $got)"
  [[ "$got" == "$2" ]] || fail "$1 is $got, expected $2"
}

# host_file LISTING: the sample board's file behind a listing name such as D:DIR02.
host_file() {
  case ${1%%:*} in
    D) echo "$sample_board/downloads/${1#*:}" ;;
    E) echo "$sample_board/uploads/${1#*:}" ;;
    F) echo "$sample_board/system/${1#*:}" ;;
  esac
}

# key_at FILE N: the key that line N of a listing gives, dotted or columnar.
key_at() {
  local line columns
  line=$(sed -n "${2}p" "$1" | tr -d '\r')
  columns=${line:0:12}
  if [[ $columns == *.* ]]; then
    local rest=${columns#*.}
    printf '%-8s %s' "${columns%%.*}" "${rest:0:3}"
  else
    printf '%s %s' "${line:0:8}" "${line:9:3}"
  fi
}

for program in "$DLAUDIT" "$DLAUDITM"; do
  name=$(basename "$program")
  rm -rf "$scratch/c" "$json"
  audit "$program" 'DEF\nF\nD\nE\nF\n' "${sample_drives[@]}" --json "$json"
  expect_status 0
  ## The document changes nothing of what the run shows and reports.
  cmp -s "$scratch/transcript" "$sample_file_transcript" || fail "$name: the transcript differs"
  [[ ! -s "$scratch/stderr" ]] || fail "$name wrote to standard error: $(cat "$scratch/stderr")"
  jq -e . "$json" >/dev/null || { fail "$name: the document does not parse"; continue; }

  expect_field .program "\"$name\""
  expect_field .answers '{"drives":"DEF","output":"F","download":"D","upload":"E","system":"F"}'
  expect_field .drives.D "\"$sample_board/downloads\""
  expect_field .files 19
  expect_field '[.listings[] | "\(.name) \(.result) \(.naming_lines)"]' \
    '["D:DIR01 checked 4","D:DIR02 checked 4","D:DIR03 checked 3","E:DIR99 checked 2","F:BBSYSTEM checked 7"]'
  expect_field .end '{"how":"normal","exit_status":0}'
  ## The duplicate names the listing that named it first, another listing.
  expect_field '[.findings[] | select(.kind == "duplicated_in_dir") | [.listing, .earlier, .earlier_tag]]' \
    '[["D:DIR02","D:DIR01",1]]'

  ## Every line of BBS.ERR is one finding, in the same order, and says what
  ## the finding's fields say.
  mapfile -t report < <(tr -d '\032\000\r' <"$scratch/c/BBS.ERR")
  [[ $(field '.findings | length') == "${#report[@]}" ]] ||
    fail "$name: $(field '.findings | length') findings for ${#report[@]} report lines"
  for i in "${!report[@]}"; do
    line=${report[$i]}
    IFS='|' read -r kind key text listing number earlier drive host_name < <(
      jq -r ".findings[$i] | [.kind, .key, .text, .listing, .line, .earlier, .drive, .host_name]
        | map(. // \"\" | tostring) | join(\"|\")" "$json")
    [[ "$text" == "$line" ]] || fail "$name finding $i reads '$text', BBS.ERR '$line'"
    [[ "$key" == "${line:0:12}" ]] || fail "$name finding $i: key '$key' for '$line'"
    case $line in
      *"  IN $listing NOT FOUND ON DISK") want=not_found_on_disk ;;
      *"  DUPLICATED IN DIR"*" AND ${listing#*:}") want=duplicated_in_dir ;;
      *"  ON DRIVE $drive NOT FOUND IN DIR") want=not_found_in_dir ;;
      *) want="(a kind that fits '$line' with listing '$listing', drive '$drive')" ;;
    esac
    [[ "$kind" == "$want" ]] || fail "$name finding $i: kind $kind, expected $want"
    if [[ $kind != not_found_in_dir ]]; then
      [[ "$(key_at "$(host_file "$listing")" "$number")" == "$key" ]] ||
        fail "$name finding $i: line $number of $listing does not give '$key'"
    fi
    if [[ $kind != not_found_on_disk ]]; then
      [[ -f "$(host_file "$drive:$host_name")" ]] || fail "$name finding $i: no host file $host_name on $drive"
    fi
    [[ $kind != duplicated_in_dir || "$earlier" == D:DIR01 ]] || fail "$name finding $i: earlier $earlier"
  done
done

## A document for every way a run ends, saying how.
board_c() {
  rm -rf "$scratch/c" "$json"
  files "$scratch/c" A.TXT
  listing "$scratch/c/DIR01" "header" "A.TXT       the file" "GONE.ZIP    not on disk"
}
ends=(
  "$DLAUDIT|C\nF\nC\n\n\n|0|"'{"how":"normal","exit_status":0}'
  "$DLAUDIT|C\nF\nC\nCD\n\n|1|"'{"how":"error","code":52,"step":1170,"exit_status":1}'
  "$DLAUDITM|C\nF\n\x03\n|0|"'{"how":"break","exit_status":0}'
  "$DLAUDITM|C\nF\n|4|"'{"how":"answers_ran_out","exit_status":4}'
)
for case in "${ends[@]}"; do
  IFS='|' read -r program answers want_status want_end <<<"$case"
  board_c
  audit "$program" "$answers" --json "$json"
  expect_status "$want_status"
  expect_field .end "$want_end"
done
## The error left DIR01 checked and the upload listing it could not open unfinished;
## the report so far is in the document as in BBS.ERR.
board_c
audit "$DLAUDIT" 'C\nF\nC\nCD\n\n' --json "$json"
expect_field '[.listings[] | "\(.name) \(.result) \(.naming_lines)"]' \
  '["C:DIR01 checked 2","CD:DIR99 unfinished 0"]'
expect_field '[.findings[].text]' '["GONE     ZIP  IN C:DIR01 NOT FOUND ON DISK"]'
expect_report "GONE     ZIP  IN C:DIR01 NOT FOUND ON DISK"
## Answers not given are null.
audit "$DLAUDITM" 'C\nF\n' --json "$json"
expect_field .answers '{"drives":"C","output":"F","download":null,"upload":null,"system":null}'

## OVERFLOW: the scan never finished, so there is no count of files.
rm -rf "$scratch/c" "$scratch/d" "$json"
mkdir -p "$scratch/c" "$scratch/d"
(cd "$scratch/d" && seq -f 'F%04g.DAT' 1 1501 | xargs touch)
audit "$DLAUDITM" 'D\nF\nD\n\n\n' --drive "D=$scratch/d" --json "$json"
expect_status 3
expect_field .end '{"how":"overflow","exit_status":3}'
expect_field .files null
expect_field .findings '[]'

## ERROR 71: the end names the drive that was not ready and what it is mapped
## to, for a directory missing when the drives are searched, and for one that
## went after the search, when the download listings are looked for.
for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -rf "$scratch/c" "$scratch/d" "$json"
  mkdir -p "$scratch/c"
  audit "$program" 'CD\nF\n\n\n\n' --drive "D=$scratch/d" --json "$json"
  expect_status 1
  expect_transcript_has "ERROR  71  IN LINE  110 "
  expect_field .end '{"how":"error","code":71,"step":110,"drive":"D","directory":"'"$scratch/d"'","exit_status":1}'
done
rm -rf "$scratch/c" "$json"
mkdir -p "$scratch/c" "$scratch/d"
held "$DLAUDITM" 'CD\nF\n' --drive "D=$scratch/d" --json "$json"
if wait_for_line "ENTER DRIVE WITH DOWNLOAD DIRECTORIES "; then
  rmdir "$scratch/d"
  printf 'D\n\n\n' >&3
fi
status=0
wait "$held_pid" || status=$?
exec 3>&-
expect_status 1
expect_transcript_has "ERROR  71  IN LINE  980 "
expect_field .end '{"how":"error","code":71,"step":980,"drive":"D","directory":"'"$scratch/d"'","exit_status":1}'

## The content checks' findings are in the document too, with the host names
## of both files.
rm -rf "$scratch/c" "$scratch/d" "$json"
mkdir -p "$scratch/c" "$scratch/d"
echo same >"$scratch/d/a.zip"
echo same >"$scratch/d/B.ZIP"
: >"$scratch/d/EMPTY.TXT"
audit "$DLAUDITM" 'D\nF\n\n\n\n' --drive "D=$scratch/d" --same-content --empty --json "$json"
expect_status 0
expect_field .options '{"fold_case":false,"unseen":false,"strict":false,"same_content":true,"empty":true}'
expect_field '[.findings[] | select(.kind != "not_found_in_dir")]' \
  '[{"kind":"same_content","key":"B        ZIP","drive":"D","host_name":"B.ZIP","earlier_key":"A        ZIP","earlier_drive":"D","earlier_host_name":"a.zip","text":"B        ZIP  ON DRIVE D SAME CONTENT AS A        ZIP ON DRIVE D"},{"kind":"empty_on_disk","key":"EMPTY    TXT","drive":"D","host_name":"EMPTY.TXT","text":"EMPTY    TXT  ON DRIVE D EMPTY ON DISK"}]'
expect_field '[.findings[].text]' "$(tr -d '\032\000\r' <"$scratch/c/BBS.ERR" | jq -R . | jq -sc .)"

## A signal ends the run: the document as the run stood, its end "signal".
board_c
held "$DLAUDIT" 'C\nF\nC\nKYBD\n\n' --json "$json"
wait_for_line "CHECKING KYBD:DIR99" && end_held TERM
expect_field .end '{"how":"signal","signal":15,"exit_status":143}'
expect_field .answers '{"drives":"C","output":"F","download":"C","upload":"KYBD","system":""}'
expect_field .files 3  # A.TXT, DIR01 and BBS.TMP
expect_field '[.listings[] | "\(.name) \(.result) \(.naming_lines)"]' \
  '["C:DIR01 checked 2","KYBD:DIR99 unfinished 0"]'
expect_field '[.findings[].text]' '["GONE     ZIP  IN C:DIR01 NOT FOUND ON DISK"]'
expect_report "GONE     ZIP  IN C:DIR01 NOT FOUND ON DISK"
## At the first prompt nothing is answered and nothing catalogued yet.
board_c
held "$DLAUDITM" '' --json "$json"
wait_for_line "ENTER ALL DRIVES TO SEARCH " && end_held HUP
expect_field '[.end, .answers.drives, .files, .listings, .findings]' \
  '[{"how":"signal","signal":1,"exit_status":129},null,null,[],[]]'

## The old document is replaced whole, and nothing is left beside it; the new
## one keeps its mode, and (run as root) its owner and group.
board_c
echo 'an old document' >"$json"
chmod 640 "$json"
((EUID != 0)) || chown nobody:nogroup "$json"
kept=$(stat -c '%a %U %G' "$json")
audit "$DLAUDITM" 'C\nF\nC\n\n\n' --json "$json"
jq -e '.end.how == "normal"' "$json" >/dev/null || fail "the old document was not replaced"
leftover=$(find "$scratch" -maxdepth 1 -name '.run.json*')
[[ -z "$leftover" ]] || fail "left beside the document: $leftover"
[[ $(stat -c '%a %U %G' "$json") == "$kept" ]] ||
  fail "the document is $(stat -c '%a %U %G' "$json"), the old one was $kept"

## A document that cannot be written stops the program before the console.
status=0
"$DLAUDIT" --json "$scratch/missing/run.json" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
[[ $status == 2 ]] || fail "--json into a missing directory: status $status"
[[ ! -s "$scratch/out" ]] || fail "--json into a missing directory showed the console"
[[ $(wc -l <"$scratch/err") == 1 ]] || fail "--json into a missing directory: $(cat "$scratch/err")"

## Nor one that would replace a file of the board; a name no drive shows is
## fine beside the board's files.
board_c
for target in BBS.ERR DIR01 "$scratch/c/../c/dir02" "$scratch/d/NEW.TXT"; do
  audit "$DLAUDITM" 'C\nF\nC\n\n\n' --drive "D=$scratch/d" --json "$target"
  expect_status 2
  [[ ! -s "$scratch/transcript" ]] || fail "--json $target showed the console"
  grep -q "file of drive" "$scratch/stderr" || fail "--json $target: $(cat "$scratch/stderr")"
done
[[ ! -e "$scratch/c/BBS.ERR" ]] || fail "a refused --json still ran"
## The next run replaces it again: the drive does not show it either.
for run in first next; do
  audit "$DLAUDITM" 'C\nF\nC\n\n\n' --json audit.json
  expect_status 0
  jq -e '.end.how == "normal"' "$scratch/c/audit.json" >/dev/null ||
    fail "no audit.json beside the board after the $run run"
done

finish
