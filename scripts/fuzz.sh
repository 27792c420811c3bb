#!/usr/bin/env bash
# Fuzzes the listing reader and key builder for a bounded time.
#   scripts/fuzz.sh [SECONDS]    default 60
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ensure-packages.sh
# The build's packages, and clang with its fuzzer runtime.
ensure_packages "${dlaudit_packages[@]}" clang libclang-rt-dev
seconds=${1:-60}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDLAUDIT_FUZZ=ON -DDLAUDIT_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target listing_fuzz >/dev/null
mkdir -p build-fuzz/corpus
cp examples/board/downloads/DIR0* examples/board/uploads/DIR99 examples/board/system/BBSYSTEM \
  build-fuzz/corpus/
build-fuzz/listing_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -print_final_stats=1 build-fuzz/corpus
