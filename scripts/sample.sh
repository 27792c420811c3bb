#!/usr/bin/env bash
# Builds dlaudit and runs it on the bundled sample board. Answers may come from
# standard input (one a line), or be typed at the terminal.
#   scripts/sample.sh            dlaudit
#   scripts/sample.sh dlauditm   the in-memory program
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-dlaudit}
cmake -S . -B build -DDLAUDIT_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)" --target "$program" >/dev/null
mkdir -p out/sample
echo "Drive C: is out/sample (BBS.TMP and BBS.ERR go there)." >&2
echo "Type DEF, then F, then D, E and F for the three listing drives." >&2
exec "build/$program" \
  --drive C=out/sample \
  --drive D=examples/board/downloads \
  --drive E=examples/board/uploads \
  --drive F=examples/board/system
