#!/usr/bin/env bash
## --fix-plan FILE: the findings as one unified diff of the listings, which
## patch -p0 applies in the directory the run started in. The proof: the audit
## run again after the plan finds none of what the plan meant to mend, on the
## sample board and on a generated board with every kind of finding, in both
## programs. Nothing else of the run changes, and the plan is never a file of
## the board.
source "$(dirname "$0")/lib.bash"
command -v patch >/dev/null || skip "patch is not installed"
export TZ=UTC0
answers='DEF\nF\nD\nE\nF\n'

# copy_sample DIR: the sample board in DIR, every file dated 1994-03-07.
copy_sample() {
  mkdir -p "$1"
  cp -r "$sample_board/." "$1/"
  find "$1" -type f -exec touch -d '1994-03-07 12:00' {} +
}

# drives_of DIR: the three drives of a board in DIR (relative to drive C).
drives_of() { board_drives=(--drive "D=$1/downloads" --drive "E=$1/uploads" --drive "F=$1/system"); }

# report_lines: the lines of drive C's BBS.ERR, without CR LF, up to its 0x1A.
report_lines() { awk 'BEGIN { RS = "\032" } NR == 1 { printf "%s", $0 }' "$scratch/c/BBS.ERR" | tr -d '\r'; }

# mended_kinds: the report's lines of the three kinds the plan mends.
mended_kinds() { report_lines | grep -E ' NOT FOUND ON DISK$| DUPLICATED IN DIR| NOT FOUND IN DIR$' || true; }

# apply_plan: patch, as the sysop runs it, --dry-run first, in drive C.
apply_plan() {
  (cd "$scratch/c" && patch -p0 --dry-run <plan.diff >"$scratch/patch.out" 2>&1) ||
    { fail "patch --dry-run: $(head -c 400 "$scratch/patch.out")"; return; }
  grep -q 'fuzz\|offset\|Hunk' "$scratch/patch.out" && fail "patch does not fit: $(cat "$scratch/patch.out")"
  (cd "$scratch/c" && patch -p0 <plan.diff >"$scratch/patch.out" 2>&1) ||
    fail "patch: $(head -c 400 "$scratch/patch.out")"
}

# left_out: what the plan told on standard error that it does not mend.
left_out() { sed -n 's/^[a-z]*: --fix-plan plan\.diff: not mended: //p' "$scratch/stderr"; }

# expect_mended BEFORE: no line of the report is one of the file BEFORE (the
# first run's lines of the three kinds) that the plan did not leave out.
expect_mended() {
  local line
  while IFS= read -r line; do
    grep -qxF -- "$line" "$1" || continue
    grep -qF -- "$line: " "$scratch/left_out" || fail "the plan did not mend: $line"
  done < <(mended_kinds)
}

# expect_listings_whole: every listing of the board in DIR still starts with
# its header, and has CR LF lines and its 0x1A.
expect_listings_whole() {
  local file header
  for file in "$1"/*/DIR[0-9][0-9] "$1"/system/BBSYSTEM; do
    header=$(basename "$file")
    [[ $(head -c ${#header} "$file") == "$header" ]] || fail "$file lost its header"
    LC_ALL=C grep -q $'[^\r]$' <(awk 'BEGIN { RS = "\032" } NR == 1 { printf "%s", $0 }' "$file") &&
      fail "$file has a line without CR LF"
    [[ $(tail -c 1 "$file" | od -An -tx1) == " 1a" ]] || fail "$file lost its 0x1A"
  done
}

## The sample board: the plan as it is written, then the round trip. The
## screen, the report and the exit status are those of a run without the plan.
for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -rf "$scratch/c"
  copy_sample "$scratch/c/board"
  drives_of board
  audit "$program" "$answers" "${board_drives[@]}" --fix-plan plan.diff
  expect_status 0
  expect_report "${sample_findings[@]}"
  cmp -s "$scratch/transcript" "$sample_file_transcript" || fail "the transcript changed"
  [[ ! -s "$scratch/stderr" ]] || fail "standard error: $(cat "$scratch/stderr")"
  cmp -s "$scratch/c/plan.diff" "$DL_SOURCE_DIR/tests/e2e/expected/sample_plan.diff" ||
    fail "the plan differs: $(diff "$scratch/c/plan.diff" "$DL_SOURCE_DIR/tests/e2e/expected/sample_plan.diff" | head -20)"
  apply_plan
  expect_listings_whole "$scratch/c/board"
  audit "$program" "$answers" "${board_drives[@]}"
  expect_status 0
  expect_report
  ## Nothing left to mend: an empty plan, which patch takes as it is.
  audit "$program" "$answers" "${board_drives[@]}" --fix-plan plan.diff
  [[ -f "$scratch/c/plan.diff" && ! -s "$scratch/c/plan.diff" ]] || fail "the plan of a clean board is not empty"
  apply_plan
done

## A generated board with every kind of finding: missing files, files listed
## twice and files in no listing (bench/make-board.sh), a naming line "README"
## alone for a file README that no listing names, and a download listing whose
## lines end in a lone LF.
make_board() {
  rm -rf "$scratch/c"
  mkdir -p "$scratch/c"
  bash "$DL_SOURCE_DIR/bench/make-board.sh" "$scratch/c/gen" 400 >/dev/null
  local dl=$scratch/c/gen/downloads
  echo readme >"$dl/README"
  head -c -1 "$dl/DIR01" >"$scratch/listing" && printf 'README\r\n\032' >>"$scratch/listing"
  mv "$scratch/listing" "$dl/DIR01"
  tr -d '\r' <"$dl/DIR02" >"$scratch/listing" && mv "$scratch/listing" "$dl/DIR02"
  drives_of gen
}

for program in "$DLAUDIT" "$DLAUDITM"; do
  ## With --unix-lines, one plan mends every finding.
  make_board
  audit "$program" "$answers" "${board_drives[@]}" --unix-lines --fix-plan plan.diff
  expect_status 0
  [[ ! -s "$scratch/stderr" ]] || fail "standard error: $(head -c 300 "$scratch/stderr")"
  for kind in "NOT FOUND ON DISK" "DUPLICATED IN DIR" "NOT FOUND IN DIR" "README   IN D:DIR01" \
    "LONE LF LINE ENDS IN D:DIR02"; do
    grep -q "^@@ .*$kind" "$scratch/c/plan.diff" || fail "no hunk mends $kind"
  done
  apply_plan
  expect_listings_whole "$scratch/c/gen"
  audit "$program" "$answers" "${board_drives[@]}"
  expect_status 0
  expect_report

  ## Without it, DIR02's lines are not yet the lines it names: the plan gives
  ## it CR LF line ends and leaves its findings, and the files in no listing,
  ## to a second run. The second plan then mends the rest.
  make_board
  audit "$program" "$answers" "${board_drives[@]}" --fix-plan plan.diff
  expect_status 0
  mended_kinds >"$scratch/before"
  left_out >"$scratch/left_out"
  grep -q "NOT FOUND IN DIR: the lines of D:DIR02 end in a lone LF" "$scratch/left_out" ||
    fail "the files in no listing were not left for the next run"
  # DIR02 read as one line of LFs gives keys with LFs in them: still one line
  # each.
  grep -v "^dlaudit[m]*: --fix-plan plan\.diff: not mended: " "$scratch/stderr" &&
    fail "standard error has a line that is no note"
  apply_plan
  audit "$program" "$answers" "${board_drives[@]}" --fix-plan plan.diff
  expect_status 0
  expect_mended "$scratch/before"
  [[ ! -s "$scratch/stderr" ]] || fail "second run: $(head -c 300 "$scratch/stderr")"
  apply_plan
  expect_listings_whole "$scratch/c/gen"
  audit "$program" "$answers" "${board_drives[@]}"
  expect_report
done

## A listing that patch cannot reach from the run's directory, and a listing
## checked twice (the upload drive given as the download drive): their
## findings are told on standard error, one line each, and not planned.
rm -rf "$scratch/c"
copy_sample "$scratch/outside"
audit "$DLAUDITM" "$answers" --drive "D=$scratch/outside/downloads" --drive "E=../outside/uploads" \
  --drive "F=$scratch/outside/system" --fix-plan plan.diff
expect_status 0
[[ -f "$scratch/c/plan.diff" && ! -s "$scratch/c/plan.diff" ]] || fail "a plan for listings out of reach"
left_out >"$scratch/left_out"
(($(wc -l <"$scratch/left_out") == 5)) || fail "not one line a finding: $(cat "$scratch/left_out")"
grep -qxF "OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK: D:DIR02 ($scratch/outside/downloads/DIR02) is outside the directory the run started in, which patch -p0 cannot reach" \
  "$scratch/left_out" || fail "outside: $(head -1 "$scratch/left_out")"

rm -rf "$scratch/c"
copy_sample "$scratch/c/board"
audit "$DLAUDITM" 'DEF\nF\nE\nE\nF\n' --drive "D=board/downloads" --drive "E=board/uploads" \
  --drive "F=board/system" --fix-plan plan.diff
expect_status 0
left_out >"$scratch/left_out"
grep -qxF "GHOST    ZIP  IN E:DIR99 NOT FOUND ON DISK: found in a second check of E:DIR99 in this run" \
  "$scratch/left_out" || fail "second check: $(cat "$scratch/left_out")"
apply_plan
audit "$DLAUDITM" 'DEF\nF\nE\nE\nF\n' --drive "D=board/downloads" --drive "E=board/uploads" \
  --drive "F=board/system"
[[ $(mended_kinds | grep -c 'NOT FOUND ON DISK$') == 0 ]] || fail "the first check's findings were not mended"

## A path with a blank: written in quotes, which patch reads.
rm -rf "$scratch/c"
copy_sample "$scratch/c/the board"
drives_of "the board"
audit "$DLAUDITM" "$answers" "${board_drives[@]}" --fix-plan plan.diff
grep -qxF -- '--- "the board/downloads/DIR02"' "$scratch/c/plan.diff" || fail "path not quoted"
apply_plan
audit "$DLAUDITM" "$answers" "${board_drives[@]}"
expect_report

## An archive that no listing names is appended with the first line of its
## FILE_ID.DIZ (any case) as its description.
if command -v zip >/dev/null; then
  rm -rf "$scratch/c"
  copy_sample "$scratch/c/board"
  printf 'Modem door for WILDCAT!\r\nSecond line of the file\r\n' >"$scratch/file_id.diz"
  (cd "$scratch" && zip -q -X "$scratch/c/board/uploads/DOOR.ZIP" file_id.diz)
  touch -d '1994-03-07 12:00' "$scratch/c/board/uploads/DOOR.ZIP"
  drives_of board
  for program in "$DLAUDIT" "$DLAUDITM"; do
    audit "$program" "$answers" "${board_drives[@]}" --fix-plan plan.diff
    grep -aqE '^\+DOOR\.ZIP +[0-9]+  03-07-94  Modem door for WILDCAT!'$'\r''$' "$scratch/c/plan.diff" ||
      fail "$(basename "$program"): the appended DOOR.ZIP has not its description: $(grep -a DOOR "$scratch/c/plan.diff")"
  done
else
  fail "zip is not installed"
fi

## A run that does not finish writes no plan: the old one stays, and standard
## error says so. The exit status is the run's.
rm -rf "$scratch/c"
copy_sample "$scratch/c/board"
drives_of board
echo "old plan" >"$scratch/c/plan.diff"
audit "$DLAUDIT" 'DEF\nF\nD\nCD\nF\n' "${board_drives[@]}" --fix-plan plan.diff
expect_status 1
[[ $(cat "$scratch/c/plan.diff") == "old plan" ]] || fail "the old plan was replaced"
grep -qxF "dlaudit: --fix-plan plan.diff: not written: the audit did not finish" "$scratch/stderr" ||
  fail "standard error: $(cat "$scratch/stderr")"
[[ -z $(find "$scratch/c" -name '.plan.diff.*') ]] || fail "a temporary file was left"

## Never a file of the board, nor the document of --json; one line on
## standard error and status 2, before the dialogue.
for target in board/downloads/DIR01 board/uploads/NEW.TXT /dev/null "$scratch/c"; do
  audit "$DLAUDITM" "$answers" "${board_drives[@]}" --fix-plan "$target"
  expect_status 2
  [[ $(wc -l <"$scratch/stderr") == 1 && ! -s "$scratch/transcript" ]] || fail "--fix-plan $target: $(cat "$scratch/stderr")"
done
audit "$DLAUDITM" "$answers" "${board_drives[@]}" --fix-plan run.json --json run.json
expect_status 2
grep -qF "the same file as --json" "$scratch/stderr" || fail "plan and document one file: $(cat "$scratch/stderr")"

finish
