#!/usr/bin/env bash
## The files a run writes, BBS.TMP and BBS.ERR, in a directory others share:
## never written through a link, made afresh with mode 0644, and removed by the
## failure handler only when this run opened them.
source "$(dirname "$0")/lib.bash"

board() {
  rm -rf "$scratch/c"
  files "$scratch/c" A.TXT
  listing "$scratch/c/DIR01" "header" "A.TXT       the one file"
  printf 'precious bytes\n' >"$scratch/victim"
  cp "$scratch/victim" "$scratch/victim.orig"
}

expect_victim_intact() {
  cmp -s "$scratch/victim" "$scratch/victim.orig" || fail "$1: the file behind the link was written"
}

# expect_own_file NAME: a regular file of its own, not a link, one name only.
expect_own_file() {
  local path="$scratch/c/$1"
  [[ -f "$path" && ! -L "$path" ]] || fail "$1 is not a regular file of its own"
  [[ $(stat -c %h "$path" 2>/dev/null) == 1 ]] || fail "$1 has more than one name"
}

lone_report=("$work_file_finding" "DIR01         ON DRIVE C NOT FOUND IN DIR")

## A symbolic link at the work file's name, in either case, pointing outside
## the drive: the link goes, a new BBS.TMP is made, the target keeps its bytes.
for name in BBS.TMP bbs.tmp; do
  board
  ln -s "$scratch/victim" "$scratch/c/$name"
  audit "$DLAUDIT" 'C\nF\nC\n\n\n'
  expect_status 0
  expect_victim_intact "link $name"
  expect_own_file BBS.TMP
  [[ ! -e "$scratch/c/bbs.tmp" || "$name" == BBS.TMP ]] || fail "the link bbs.tmp is still there"
  expect_report "${lone_report[@]}"
done

## A second hard link at the work file's name: the same.
board
ln "$scratch/victim" "$scratch/c/BBS.TMP"
audit "$DLAUDIT" 'C\nF\nC\n\n\n'
expect_status 0
expect_victim_intact "hard link BBS.TMP"
expect_own_file BBS.TMP
expect_report "${lone_report[@]}"

## The same run by a user who may not write the file behind the hard link
## (root's, mode 0644) in a directory the user may write: the link is replaced
## as well, and the other file keeps its bytes, owner and mode.
board
ln "$scratch/victim" "$scratch/c/BBS.TMP"
audit_unprivileged "$DLAUDIT" 'C\nF\nC\n\n\n'
expect_status 0
expect_victim_intact "hard link BBS.TMP to a file the user may not write"
[[ $(stat -c '%u %a %h' "$scratch/victim") == "$(id -u) 644 1" ]] ||
  fail "the file behind the hard link is now $(stat -c '%U %a, %h names' "$scratch/victim")"
expect_own_file BBS.TMP
if ((EUID == 0)); then
  [[ $(stat -c %U "$scratch/c/BBS.TMP") == nobody ]] || fail "BBS.TMP is not the run's own file"
fi
expect_report "${lone_report[@]}"

## BBS.ERR as a link to a file, a hard link, and a dangling link, in both
## programs: the report is a new file of its own.
for program in "$DLAUDIT" "$DLAUDITM"; do
  for kind in symbolic hard dangling; do
    board
    case $kind in
      symbolic) ln -s "$scratch/victim" "$scratch/c/BBS.ERR" ;;
      hard) ln "$scratch/victim" "$scratch/c/BBS.ERR" ;;
      dangling) ln -s "$scratch/nowhere" "$scratch/c/BBS.ERR" ;;
    esac
    audit "$program" 'C\nF\nC\n\n\n'
    expect_status 0
    expect_victim_intact "$kind link BBS.ERR"
    [[ ! -e "$scratch/nowhere" ]] || fail "the dangling link's target was made"
    expect_own_file BBS.ERR
    # A link that is there when the drive is scanned is a file of the board.
    expected=()
    [[ $kind != dangling ]] && expected+=("BBS      ERR  ON DRIVE C NOT FOUND IN DIR")
    work_file_of "$program"
    expect_report "${expected[@]}" "${work_file[@]}" "DIR01         ON DRIVE C NOT FOUND IN DIR"
  done
done

## New files get mode 0644 less the umask, whatever the umask lets through.
board
umask 000
audit "$DLAUDIT" 'C\nF\nC\n\n\n'
umask 022
expect_status 0
for name in BBS.TMP BBS.ERR; do
  mode=$(stat -c %a "$scratch/c/$name")
  [[ "$mode" == 644 ]] || fail "$name made with mode $mode under umask 000"
done

## A work file that may not be written fails step 25 with one message, and is
## still there afterwards.
board
printf 'old records' >"$scratch/c/BBS.TMP"
chmod 444 "$scratch/c/BBS.TMP"
audit_unprivileged "$DLAUDIT" 'C\nF\nC\n\n\n'
expect_status 1
expect_transcript_has "ERROR  70  IN LINE  25 "
expect_transcript_lacks " in line "
[[ $(cat "$scratch/c/BBS.TMP" 2>/dev/null) == "old records" ]] || fail "the write-protected BBS.TMP is gone"

## Drive C missing: the failure at step 25 is the only message.
rm -rf "$scratch/c"
audit "$DLAUDIT" 'C\nF\nC\n\n\n' --drive "C=$scratch/missing"
expect_status 1
expect_transcript_has "ERROR  71  IN LINE  25 "
expect_transcript_lacks " in line "
[[ $(grep -c . "$scratch/transcript") == 1 ]] || fail "more than the one ERROR line: $(cat "$scratch/transcript")"

finish
