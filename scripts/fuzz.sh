#!/usr/bin/env bash
# Fuzzes, each for a bounded time: the listing reader and key builder, then the
# FAT image reader.
#   scripts/fuzz.sh [SECONDS]    seconds per target, default 60
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ensure-packages.sh
# The build's packages, and clang with its fuzzer runtime.
ensure_packages "${dlaudit_packages[@]}" clang libclang-rt-dev
seconds=${1:-60}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDLAUDIT_FUZZ=ON -DDLAUDIT_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target listing_fuzz fat_image_fuzz >/dev/null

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
