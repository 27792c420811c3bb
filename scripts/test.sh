#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
#   scripts/test.sh             the normal build, in build/
#   scripts/test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
# Installs the Debian packages the build and the tests need when some are missing.
# Fails when no test ran; with DLAUDIT_NO_SKIP set (as CI sets it), a skipped
# test fails the run too.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ensure-packages.sh
ensure_packages "${dlaudit_packages[@]}"

dir=build
flags=(-DDLAUDIT_TESTS=ON -DDLAUDIT_WERROR=ON)
if [[ "${1:-}" == "--sanitize" ]]; then
  dir=build-asan
  flags+=(-DDLAUDIT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$(nproc)" | tee "$dir/ctest.log"
if [[ -n "${DLAUDIT_NO_SKIP:-}" ]] && grep -q "^The following tests did not run:" "$dir/ctest.log"; then
  echo "tests were skipped; with DLAUDIT_NO_SKIP set every test must run" >&2
  exit 1
fi
