#!/usr/bin/env bash
## --fix-plan with a drive that is a FAT disk image (built here with dosfstools
## and mtools): a file of the image that no listing names gets its line in the
## upload listing with the size and date of its directory entry; a listing in
## the image is not in the plan, which says so, since nothing writes an image.
source "$(dirname "$0")/lib.bash"
command -v patch >/dev/null || skip "patch is not installed"
PATH=$PATH:/usr/sbin:/sbin
for tool in mkfs.fat mcopy; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (dosfstools, mtools)"
done
export MTOOLS_SKIP_CHECK=1 TZ=UTC0

mkdir -p "$scratch/c/up" "$scratch/files"
listing "$scratch/c/up/DIR99" "DIR99  UPLOADS" "KNOWN.ZIP    100  listed"
files "$scratch/c/up" KNOWN.ZIP
listing "$scratch/files/DIR01" "DIR01  ON THE IMAGE" "GONE.ZIP     100  not there"
printf '%0300d' 0 >"$scratch/files/NEW.ARC"
touch -d '2001-02-03 10:00' "$scratch/files/NEW.ARC" "$scratch/files/DIR01"
mkfs.fat -C "$scratch/board.img" 1440 >/dev/null
mcopy -m -i "$scratch/board.img" "$scratch/files/DIR01" "$scratch/files/NEW.ARC" ::/

for program in "$DLAUDIT" "$DLAUDITM"; do
  rm -f "$scratch/c/plan.diff" "$scratch/c/up/"*.orig
  audit "$program" 'DE\nF\nD\nE\n\n' --drive "D=$scratch/board.img" --drive E=up --fix-plan plan.diff
  expect_status 0
  expect_report "GONE     ZIP  IN D:DIR01 NOT FOUND ON DISK" "DIR01         ON DRIVE D NOT FOUND IN DIR" \
    "DIR99         ON DRIVE E NOT FOUND IN DIR" "NEW      ARC  ON DRIVE D NOT FOUND IN DIR"
  grep -qxF "$(basename "$program"): --fix-plan plan.diff: not mended: GONE     ZIP  IN D:DIR01 NOT FOUND ON DISK: D:DIR01 is in the disk image of drive D: ($scratch/board.img)" \
    "$scratch/stderr" || fail "standard error: $(cat "$scratch/stderr")"
  grep -qxF $'+NEW.ARC           300  02-03-01\r' "$scratch/c/plan.diff" ||
    fail "the added line: $(grep '^+' "$scratch/c/plan.diff")"
  grep -qxF "$(printf '+DIR01        %8d  02-03-01\r' "$(stat -c %s "$scratch/files/DIR01")")" "$scratch/c/plan.diff" ||
    fail "a listing of the image in no listing: $(grep '^+' "$scratch/c/plan.diff")"
  (cd "$scratch/c" && patch -s -p0 <plan.diff) || fail "patch failed"
  audit "$program" 'DE\nF\nD\nE\n\n' --drive "D=$scratch/board.img" --drive E=up
  expect_report "GONE     ZIP  IN D:DIR01 NOT FOUND ON DISK"
  listing "$scratch/c/up/DIR99" "DIR99  UPLOADS" "KNOWN.ZIP    100  listed"
done

finish
