#!/usr/bin/env bash
# Fuzzes, each for a bounded time: the listing reader and key builder, the FAT
# image reader, then the archive reader.
#   scripts/fuzz.sh [SECONDS]    seconds per target, default 60
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ensure-packages.sh
# The build's packages, and clang with its fuzzer runtime.
ensure_packages "${dlaudit_packages[@]}" clang libclang-rt-dev
seconds=${1:-60}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDLAUDIT_FUZZ=ON -DDLAUDIT_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target listing_fuzz fat_image_fuzz \
  archive_fuzz >/dev/null

mkdir -p build-fuzz/corpus
cp examples/board/downloads/DIR0* examples/board/uploads/DIR99 examples/board/system/BBSYSTEM \
  build-fuzz/corpus/
build-fuzz/listing_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -print_final_stats=1 build-fuzz/corpus

# The seeds stay as they are in tests/fuzz/fat_corpus; what the fuzzer finds
# goes to a corpus of its own.
mkdir -p build-fuzz/fat_corpus
build-fuzz/fat_image_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=1024 -print_final_stats=1 build-fuzz/fat_corpus tests/fuzz/fat_corpus

# The archive seeds are made anew each time by the tools of the tests
# (tests/fuzz/make_archive_corpus.sh); what the fuzzer finds goes beside them.
# An allocation the size of a dictionary that an archive's header claims is
# the library's to make, and is no fault while the budget bounds what is
# unpacked into it.
tests/fuzz/make_archive_corpus.sh build-fuzz/archive_seeds
mkdir -p build-fuzz/archive_corpus
build-fuzz/archive_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=20 \
  -rss_limit_mb=2048 -malloc_limit_mb=8192 -print_final_stats=1 build-fuzz/archive_corpus \
  build-fuzz/archive_seeds
