#!/usr/bin/env bash
## --archives in both programs: the lines it adds after the content checks,
## byte for byte, on archives made here by Debian's tools (zip stored and
## deflated, with a FILE_ID.DIZ in lower case; a ZIP cut short, one with a
## changed byte in a member, one packed by shrink; a text file named .ZIP;
## LHA, gzip and tar archives; ARJ and ARC, which the library does not read),
## the one screen line "TESTING ARCHIVES", and the JSON document's reasons and
## descriptions. Without the option, nothing changes.
source "$(dirname "$0")/lib.bash"
for tool in zip lha arj arc jq; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

d=$scratch/d
src=$scratch/src
mkdir -p "$d" "$src"
seq 1 20000 >"$src/NUMS.TXT"
printf 'Best Utility v1.0\r\nTests every archive\r\n' >"$src/file_id.diz"
(
  cd "$src"
  zip -q -0 "$d/STORED.ZIP" NUMS.TXT file_id.diz
  zip -q -9 "$d/DEFLATED.ZIP" NUMS.TXT file_id.diz
  zip -q -9 "$src/DIZFIRST.ZIP" file_id.diz NUMS.TXT
  lha aq "$d/FILES.LZH" NUMS.TXT file_id.diz >/dev/null
  tar -czf "$d/DATA.TGZ" NUMS.TXT
  gzip -c NUMS.TXT >"$d/NUMS.GZ"
  arj a -i "$d/OLD.ARJ" NUMS.TXT >/dev/null
  arc a "$d/OLD.ARC" NUMS.TXT >/dev/null
)
chmod 644 "$d/OLD.ARC"

# change_byte FILE OFFSET: the byte at OFFSET becomes another.
change_byte() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}
# offsets FILE BYTES: where the bytes (a grep -P pattern) stand in FILE.
offsets() { LC_ALL=C grep -obUaP "$2" "$1" | cut -d: -f1; }

# Cut within NUMS.TXT, after the description.
head -c "$(($(stat -c %s "$src/DIZFIRST.ZIP") / 2))" "$src/DIZFIRST.ZIP" >"$d/CUT.ZIP"
# The same bytes under a name of no archive: the bytes decide.
cp "$d/CUT.ZIP" "$d/HIDDEN.DAT"
cp "$d/STORED.ZIP" "$d/FLIPPED.ZIP"
change_byte "$d/FLIPPED.ZIP" "$(offsets "$d/FLIPPED.ZIP" '10000' | head -1)"
cp "$d/FILES.LZH" "$d/FLIPPED.LZH"
change_byte "$d/FLIPPED.LZH" 3000
# Shrink is method 1, in the local header at 8 and the central one at 10.
cp "$d/STORED.ZIP" "$d/SHRUNK.ZIP"
for at in $(offsets "$d/SHRUNK.ZIP" 'PK\x03\x04'); do
  printf '\001' | dd of="$d/SHRUNK.ZIP" bs=1 seek=$((at + 8)) conv=notrunc 2>/dev/null
done
for at in $(offsets "$d/SHRUNK.ZIP" 'PK\x01\x02'); do
  printf '\001' | dd of="$d/SHRUNK.ZIP" bs=1 seek=$((at + 10)) conv=notrunc 2>/dev/null
done
printf 'a text file, named as a ZIP\r\n' >"$d/TEXT.ZIP"
printf 'a text file\r\n' >"$d/README.TXT"
# Everything but DEFLATED.ZIP and TEXT.ZIP is listed.
listed=()
for file in CUT.ZIP DATA.TGZ FILES.LZH FLIPPED.LZH FLIPPED.ZIP HIDDEN.DAT NUMS.GZ OLD.ARC OLD.ARJ \
  README.TXT SHRUNK.ZIP STORED.ZIP; do
  listed+=("$(printf '%-12s  a file' "$file")")
done
listing "$d/DIR01" "HEADER" "${listed[@]}"

drives=(--drive "D=$d")
answers='D\nF\nD\n\n\n'
not_in_dir=("DEFLATED ZIP  ON DRIVE D NOT FOUND IN DIR"
  "DIR01         ON DRIVE D NOT FOUND IN DIR"
  "TEXT     ZIP  ON DRIVE D NOT FOUND IN DIR")
archive_lines=("CUT      ZIP  ON DRIVE D DAMAGED ARCHIVE"
  "FLIPPED  LZH  ON DRIVE D DAMAGED ARCHIVE"
  "FLIPPED  ZIP  ON DRIVE D DAMAGED ARCHIVE"
  "HIDDEN   DAT  ON DRIVE D DAMAGED ARCHIVE"
  "OLD      ARC  ON DRIVE D ARCHIVE NOT TESTED"
  "OLD      ARJ  ON DRIVE D ARCHIVE NOT TESTED"
  "SHRUNK   ZIP  ON DRIVE D ARCHIVE NOT TESTED"
  "TEXT     ZIP  ON DRIVE D NOT AN ARCHIVE")

for program in "$DLAUDIT" "$DLAUDITM"; do
  name=$(basename "$program")
  ## Without the option: the report and the transcript as they always were.
  audit "$program" "$answers" "${drives[@]}" --json plain.json
  expect_status 0
  expect_report "${not_in_dir[@]}"
  expect_transcript_lacks "TESTING"
  cp "$scratch/transcript" "$scratch/plain-$name"
  [[ $(jq -c .options "$scratch/c/plain.json") == \
    '{"fold_case":false,"unseen":false,"strict":false,"same_content":false,"empty":false}' ]] ||
    fail "$name: options without --archives: $(jq -c .options "$scratch/c/plain.json")"
  [[ $(jq -c '[.findings[] | has("description")] | any' "$scratch/c/plain.json") == false ]] ||
    fail "$name: a description without --archives"

  ## With it: the lines after the final pass, one more screen line before the
  ## program end's line end.
  audit "$program" "$answers" "${drives[@]}" --archives --json audit.json
  expect_status 0
  expect_report "${not_in_dir[@]}" "${archive_lines[@]}"
  { head -n -1 "$scratch/plain-$name"; echo "TESTING ARCHIVES"; tail -n 1 "$scratch/plain-$name"; } |
    cmp -s - "$scratch/transcript" ||
    fail "$name: transcript differs: $(diff "$scratch/plain-$name" "$scratch/transcript" | head -5)"

  ## The document: each archive finding's format, reason and description;
  ## each orphan's description.
  doc=$scratch/c/audit.json
  [[ $(jq -c .options.archives "$doc") == true ]] || fail "$name: options.archives"
  got=$(jq -c '.findings[] | select(.key == "FLIPPED  ZIP") | [.kind, .format, .reason]' "$doc")
  [[ "$got" =~ ^\[\"damaged_archive\",\"ZIP\ 1\.0\ \(uncompressed\)\",\"NUMS\.TXT:\ ZIP\ bad\ CRC ]] ||
    fail "$name: FLIPPED.ZIP: $got"
  got=$(jq -c '.findings[] | select(.key == "CUT      ZIP") | .description' "$doc")
  [[ "$got" == '{"member":"file_id.diz","lines":["Best Utility v1.0","Tests every archive"],"cut":false}' ]] ||
    fail "$name: CUT.ZIP's description: $got"
  got=$(jq -c '.findings[] | select(.kind == "not_found_in_dir") | [.key, .description.lines]' "$doc")
  want='["DEFLATED ZIP",["Best Utility v1.0","Tests every archive"]]
["DIR01       ",null]
["TEXT     ZIP",null]'
  [[ "$got" == "$want" ]] || fail "$name: the orphans' descriptions: $got"
  got=$(jq -c '.findings[] | select(.kind == "not_an_archive") | [.key, .format, .reason, .description]' "$doc")
  [[ "$got" == '["TEXT     ZIP",null,null,null]' ]] || fail "$name: TEXT.ZIP: $got"
  got=$(jq -r '.findings[] | select(.key == "OLD      ARJ" or .key == "SHRUNK   ZIP") | .reason' "$doc")
  [[ "$got" == *"ARJ: a format the library does not read"*"NUMS.TXT: Unsupported ZIP compression method (1: shrinking)"* ]] ||
    fail "$name: the reasons not tested: $got"
done

## On the screen the lines follow "TESTING ARCHIVES".
audit "$DLAUDITM" 'D\nS\nD\n\n\n' "${drives[@]}" --archives
expect_status 0
tail -n 10 "$scratch/transcript" | cmp -s - <(printf '%s\n' "TESTING ARCHIVES" "${archive_lines[@]}" "") ||
  fail "screen: $(tail -n 10 "$scratch/transcript")"

## A file the user may not read is said once, with the content checks too.
secret=$scratch/secret
mkdir -p "$secret"
cp "$d/STORED.ZIP" "$secret/SECRET.ZIP"
if ((EUID == 0)); then chmod 600 "$secret/SECRET.ZIP"; else chmod 000 "$secret/SECRET.ZIP"; fi
for options in "--archives" "--archives --same-content"; do
  rm -rf "$scratch/c"
  # shellcheck disable=SC2086
  audit_unprivileged "$DLAUDITM" 'D\nF\n\n\n\n' --drive "D=$secret" $options
  expect_status 0
  expect_report "SECRET   ZIP  ON DRIVE D NOT FOUND IN DIR" "SECRET   ZIP  ON DRIVE D NOT READABLE"
done

## The library is loaded only by a run that reads archives: a run without
## --archives, or a fix plan that adds no file's line, does not pay for
## loading it at its start.
for options in "" "--archives" "--fix-plan plan.diff"; do
  rm -rf "$scratch/c"
  # shellcheck disable=SC2086
  LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/loader" audit "$DLAUDITM" 'D\nF\n\n\n\n' --drive "D=$d" $options
  expect_status 0
  loaded=no
  grep -qs 'calling init: .*/libarchive\.so\.13$' "$scratch"/loader.* && loaded=yes
  rm -f "$scratch"/loader.*
  want=no
  [[ "$options" == --archives ]] && want=yes
  [[ "$loaded" == "$want" ]] || fail "${options:-no option}: libarchive loaded: $loaded"
done

finish
