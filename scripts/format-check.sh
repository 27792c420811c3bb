#!/usr/bin/env bash
# Fails when a C++ file is not as clang-format would write it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ensure-packages.sh
ensure_packages clang-format
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
