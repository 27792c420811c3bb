#!/usr/bin/env bash
# Makes the seed images of the FAT image fuzz target with dosfstools and
# mtools: tests/fuzz/make_fat_corpus.sh DIR. The seeds in fat_corpus/ were made
# so; run it again only to change them.
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=0

# fill IMAGE[@@OFFSET]: the kinds of entry a board's disk holds.
fill() {
  local image=$1
  printf 'HEADER\r\nREADME.TXT  first\r\n\x1a' >"$work/DIR01"
  head -c 1500 /dev/zero | tr '\0' 'x' >"$work/big"
  mcopy -i "$image" "$work/DIR01" ::/DIR01
  mcopy -i "$image" "$work/big" "::/A long name.txt"
  mcopy -i "$image" "$work/DIR01" ::/HIDDEN.DAT
  mattrib -i "$image" +h ::/HIDDEN.DAT
  mcopy -i "$image" "$work/DIR01" ::/GONE.TXT
  mdel -i "$image" ::/GONE.TXT
  mmd -i "$image" ::/SUB
  mcopy -i "$image" "$work/big" ::/SUB/INSIDE.TXT
}

mkfs.fat -s 1 -f 1 -r 16 -n BOARD -C "$out/fat12.img" 40 >/dev/null
fill "$out/fat12.img"
# A FAT32 this small is below what mtools takes as FAT32, so it stays empty.
mkfs.fat -F 32 -s 1 -f 1 -R 2 -C "$out/fat32.img" 40 >/dev/null 2>&1

le32() {
  local i
  for i in 0 1 2 3; do printf "\\x$(printf %02x $((($1 >> (8 * i)) & 255)))"; done
}
# table SLOT TYPE START LENGTH: a table sector with one partition in SLOT.
table() {
  head -c $((446 + 16 * ($1 - 1))) /dev/zero
  printf "\\x00\\x00\\x00\\x00\\x$(printf %02x "$2")\\x00\\x00\\x00"
  le32 "$3"
  le32 "$4"
  head -c $((16 * (4 - $1))) /dev/zero
  printf '\x55\xaa'
}

# A table with the FAT12 volume as partition 2, and one with it as the logical
# partition 5 inside an extended partition.
{
  table 2 0x01 1 80
  cat "$out/fat12.img"
} >"$out/table.img"
{
  table 1 0x05 1 81
  table 1 0x01 1 80
  cat "$out/fat12.img"
} >"$out/logical.img"
