#!/usr/bin/env bash
# Builds dlaudit and runs it on the bundled sample board (installing the Debian
# packages the build needs when some are missing). Answers may come from
# standard input (one a line), or be typed at the terminal.
#   scripts/sample.sh            dlaudit
#   scripts/sample.sh dlauditm   the in-memory program
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ensure-packages.sh
ensure_packages "${dlaudit_packages[@]}"

program=${1:-dlaudit}
echo "Building build/$program ..." >&2
cmake -S . -B build -DDLAUDIT_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)" --target "$program" >/dev/null
mkdir -p out/sample
if [[ -t 0 ]]; then
  # The program clears the screen when it starts: say what to type first.
  cat <<'HINT'
The sample board has three drives: D: downloads (DIR01-DIR03), E: uploads
(DIR99), F: the board's own files (BBSYSTEM). Drive C: is out/sample, where
BBS.TMP and BBS.ERR are written.

Answer the prompts with:  DEF  Enter,  the key F,  D Enter,  E Enter,  F Enter
HINT
  read -r -p "Press Enter to start. "
fi
status=0
"build/$program" \
  --drive C=out/sample \
  --drive D=examples/board/downloads \
  --drive E=examples/board/uploads \
  --drive F=examples/board/system || status=$?
if [[ -t 1 && -f out/sample/BBS.ERR ]]; then
  echo "The report is in out/sample/BBS.ERR (exit status $status):"
  tr -d '\032\000' <out/sample/BBS.ERR
fi
exit "$status"
