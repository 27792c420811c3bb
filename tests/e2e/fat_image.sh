#!/usr/bin/env bash
## FAT disk images as drives, built here with dosfstools and mtools: the
## sample board on a FAT12 diskette, a FAT16 volume and a FAT32 partition gives
## the report it gives from host directories; the image's own directory order
## is the order of the download listings; a search sees ordinary files only;
## writes are refused with 70 and damage is 72 at the step that meets it.
source "$(dirname "$0")/lib.bash"

PATH=$PATH:/usr/sbin:/sbin
for tool in mkfs.fat mcopy mattrib mmd mdel mshowfat; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (dosfstools, mtools)"
done
export MTOOLS_SKIP_CHECK=1

images="$scratch/images"
mkdir -p "$images"

# le32 N: N as four bytes, low byte first.
le32() {
  local i
  for i in 0 1 2 3; do printf "\\x$(printf %02x $((($1 >> (8 * i)) & 255)))"; done
}

# put_byte FILE OFFSET VALUE
put_byte() {
  printf "\\x$(printf %02x "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# byte_at FILE OFFSET
byte_at() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }

# fs_type FILE OFFSET: the type text mkfs.fat wrote into the boot sector.
fs_type() { dd if="$1" bs=1 skip="$2" count=8 status=none | tr -d ' '; }

# copy_in IMAGE DIR TARGET [NAME...]: copies files of host directory DIR into
# directory TARGET of the image, in the order given; by default in ascending
# byte order, the order in which a host directory drive lists them.
copy_in() {
  local image=$1 dir=$2 target=$3
  shift 3
  local names=("$@")
  ((${#names[@]} > 0)) || mapfile -t names < <(cd "$dir" && LC_ALL=C ls)
  local name
  for name in "${names[@]}"; do mcopy -i "$image" "$dir/$name" "::$target/$name"; done
}

# The downloads on a 1.44 MB diskette (FAT12), the uploads on an 8 MB volume
# (FAT16), the system files in a directory of a FAT32 partition that starts at
# 1 MiB behind a partition table.
mkfs.fat -n DOWNLOADS -C "$images/d.img" 1440 >/dev/null
copy_in "$images/d.img" "$sample_board/downloads" ""
mkfs.fat -F 16 -s 2 -C "$images/e.img" 8192 >/dev/null
copy_in "$images/e.img" "$sample_board/uploads" ""
truncate -s 40M "$images/f.img"
{
  head -c 446 /dev/zero
  printf '\x00\x00\x00\x00\x0c\x00\x00\x00'
  le32 2048
  le32 $((40 * 2048 - 2048))
  head -c 48 /dev/zero
  printf '\x55\xaa'
} | dd of="$images/f.img" conv=notrunc status=none
mkfs.fat -F 32 -s 1 --offset 2048 "$images/f.img" $((39 * 1024)) >/dev/null
mmd -i "$images/f.img@@1M" ::/BBS ::/BBS/SYSTEM
copy_in "$images/f.img@@1M" "$sample_board/system" /BBS/SYSTEM
[[ $(fs_type "$images/d.img" 54) == FAT12 ]] || fail "d.img is no FAT12 volume"
[[ $(fs_type "$images/e.img" 54) == FAT16 ]] || fail "e.img is no FAT16 volume"
[[ $(fs_type "$images/f.img" $((1048576 + 82))) == FAT32 ]] || fail "f.img is no FAT32 volume"
sha256sum "$images"/*.img >"$scratch/images.sum"

## The sample board from images: the same report and transcript as from host
## directories, with the partition chosen by default and by number.
for program in "$DLAUDIT" "$DLAUDITM"; do
  for system in "$images/f.img@/bbs/system" "$images/f.img@1/BBS/SYSTEM"; do
    rm -rf "$scratch/c"
    audit "$program" 'DEF\nF\nD\nE\nF\n' --drive "D=$images/d.img" --drive "E=$images/e.img" \
      --drive "F=$system"
    expect_status 0
    expect_report "${sample_findings[@]}"
    cmp -s "$scratch/transcript" "$sample_file_transcript" ||
      fail "transcript differs: $(diff "$scratch/transcript" "$sample_file_transcript" | head -5)"
  done
done

## The order of the entries is the order of the search: DIR02 written before
## DIR01 is checked first, as the original search returned it, while a host
## directory gives them in name order.
mkfs.fat -C "$images/order.img" 1440 >/dev/null
copy_in "$images/order.img" "$sample_board/downloads" "" DIR02 DIR01 DIR03 MODEM.DOC
order_lines() { grep -E '^(CHECKING|OLD|MODEM)' "$scratch/transcript"; }
audit "$DLAUDITM" 'D\ns\nD\n\n\n' --drive "D=$sample_board/downloads"
expect_status 0
[[ "$(order_lines)" == "CHECKING D:DIR01
CHECKING D:DIR02
OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK
MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02
CHECKING D:DIR03" ]] || fail "host order: $(order_lines)"
audit "$DLAUDITM" 'D\ns\nD\n\n\n' --drive "D=$images/order.img"
expect_status 0
[[ "$(order_lines)" == "CHECKING D:DIR02
OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK
CHECKING D:DIR01
MODEM    DOC  DUPLICATED IN DIR 2 AND DIR01
CHECKING D:DIR03" ]] || fail "image order: $(order_lines)"

## A search sees the ordinary files only, by their short names: no long name,
## hidden or system file, sub-directory, volume label or deleted entry; a
## read-only file is seen. A directory inside is the drive's directory.
mkfs.fat -n BOARD -C "$images/kinds.img" 1440 >/dev/null
echo x >"$scratch/x"
for name in README.TXT "Very Long Name.txt" HIDDEN.DAT SYSTEM.DAT RO.TXT GONE.TXT; do
  mcopy -i "$images/kinds.img" "$scratch/x" "::/$name"
done
mattrib -i "$images/kinds.img" +h ::/HIDDEN.DAT
mattrib -i "$images/kinds.img" +s ::/SYSTEM.DAT
mattrib -i "$images/kinds.img" +r ::/RO.TXT
mdel -i "$images/kinds.img" ::/GONE.TXT
mmd -i "$images/kinds.img" ::/SUB
mcopy -i "$images/kinds.img" "$scratch/x" ::/SUB/INSIDE.TXT
not_found() { grep 'NOT FOUND IN DIR' "$scratch/transcript"; }
audit "$DLAUDITM" 'D\ns\n\n\n\n' --drive "D=$images/kinds.img"
expect_status 0
[[ "$(not_found)" == "README   TXT  ON DRIVE D NOT FOUND IN DIR
RO       TXT  ON DRIVE D NOT FOUND IN DIR
VERYLO~1 TXT  ON DRIVE D NOT FOUND IN DIR" ]] || fail "root of kinds.img: $(not_found)"
audit "$DLAUDITM" 'D\ns\n\n\n\n' --drive "D=$images/kinds.img@/SUB"
expect_status 0
[[ "$(not_found)" == "INSIDE   TXT  ON DRIVE D NOT FOUND IN DIR" ]] || fail "SUB: $(not_found)"

## Read-only: dlaudit cannot make its work file on an image as drive C, and
## dlauditm cannot make BBS.ERR there, but its report on the screen runs.
audit "$DLAUDIT" 'C\ns\n\n\n\n' --drive "C=$images/kinds.img"
expect_status 1
expect_transcript_has "ERROR  70  IN LINE  25 "
audit "$DLAUDITM" 'C\nf\n\n\n\n' --drive "C=$images/kinds.img"
expect_status 1
expect_transcript_has "ERROR  70  IN LINE  490 "
audit "$DLAUDITM" 'C\ns\n\n\n\n' --drive "C=$images/kinds.img"
expect_status 0
expect_transcript_has "README   TXT  ON DRIVE C NOT FOUND IN DIR"
sha256sum -c --quiet "$scratch/images.sum" || fail "an image was changed"

## Damage is 72 at the step that meets it: a diskette cut short at the scan
## (step 110), a listing whose cluster chain loops where it is opened (1170).
head -c 100000 "$images/d.img" >"$images/short.img"
audit "$DLAUDITM" 'D\ns\n\n\n\n' --drive "D=$images/short.img"
expect_status 1
expect_transcript_has "ERROR  72  IN LINE  110 "
cp "$images/d.img" "$images/loop.img"
cluster=$(mshowfat -i "$images/loop.img" ::/DIR01 | sed -E 's/.*<([0-9]+)>.*/\1/')
[[ "$cluster" =~ ^[0-9]+$ ]] || fail "no cluster for DIR01: $cluster"
# DIR01's FAT12 entry (first FAT at byte 512) points back to DIR01 itself.
entry=$((512 + cluster * 3 / 2))
if ((cluster % 2 == 0)); then
  put_byte "$images/loop.img" "$entry" $((cluster & 255))
  put_byte "$images/loop.img" $((entry + 1)) $((($(byte_at "$images/loop.img" $((entry + 1))) & 0xF0) | (cluster >> 8)))
else
  put_byte "$images/loop.img" "$entry" $((($(byte_at "$images/loop.img" "$entry") & 0x0F) | ((cluster & 15) << 4)))
  put_byte "$images/loop.img" $((entry + 1)) $((cluster >> 4))
fi
audit "$DLAUDITM" 'D\ns\nD\n\n\n' --drive "D=$images/loop.img"
expect_status 1
expect_transcript_has "CHECKING D:DIR01"
expect_transcript_has "ERROR  72  IN LINE  1170 "

## A selector that is none is a bad option.
status=0
"$DLAUDITM" --drive "D=$images/d.img@x" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
[[ $status == 2 && $(wc -l <"$scratch/err") == 1 ]] || fail "bad selector: $status $(cat "$scratch/err")"

finish
