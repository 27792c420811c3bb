#!/usr/bin/env bash
# Makes the seed archives of the archive fuzz target, small ones of every
# format the tests' tools write: tests/fuzz/make_archive_corpus.sh DIR. Run by
# scripts/fuzz.sh before each fuzzing; nothing of it is kept in the tree.
set -euo pipefail
out=$(realpath -m "$1")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
seq 1 300 >NUMS.TXT
printf 'Best Utility v1.0\r\nSecond line\r\n' >file_id.diz
printf 'Described in DESC.SDI\r\n' >DESC.SDI
head -c 2000 /dev/zero >ZEROS.BIN

zip -q -0 "$out/stored.zip" NUMS.TXT file_id.diz
zip -q -9 "$out/deflated.zip" NUMS.TXT file_id.diz ZEROS.BIN
zip -q "$out/desc.zip" DESC.SDI
head -c 300 "$out/deflated.zip" >"$out/cut.zip"
tar -czf "$out/files.tgz" NUMS.TXT file_id.diz
tar -cjf "$out/files.tar.bz2" NUMS.TXT
tar -cJf "$out/files.tar.xz" NUMS.TXT
gzip -c NUMS.TXT >"$out/nums.gz"
if command -v lha >/dev/null; then lha aq "$out/files.lzh" NUMS.TXT file_id.diz >/dev/null; fi
if command -v arj >/dev/null; then arj a -i "$out/files.arj" NUMS.TXT >/dev/null; fi
if command -v arc >/dev/null; then arc a "$out/files.arc" NUMS.TXT >/dev/null; fi
printf 'not an archive\r\n' >"$out/text.zip"
