#!/usr/bin/env bash
## Show that the manual page passes the lint, renders at 80 columns without a
## warning under both names, has the sections a sysop looks for, and documents
## every option of --help and every prompt the program shows.
source "$(dirname "$0")/lib.bash"

page=$DL_SOURCE_DIR/doc/dlaudit.1
alias_page=$DL_SOURCE_DIR/doc/dlauditm.1
for tool in groff mandoc col; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

for file in "$page" "$alias_page"; do
  warnings=$(groff -ww -z -man "$file" 2>&1) || fail "groff failed on $file"
  [[ -z "$warnings" ]] || fail "groff warns on $file: $warnings"
done
lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc lint: $lint"

# The page as a reader sees it: man -l where man is installed, else groff.
rendered=$scratch/page.txt
if command -v man >/dev/null; then
  MANWIDTH=80 MAN_KEEP_FORMATTING='' man --warnings -l "$page" 2>"$scratch/warnings" |
    col -bx >"$rendered" || fail "man -l failed"
  MANWIDTH=80 man -l "$alias_page" 2>/dev/null | col -bx >"$scratch/alias.txt"
  cmp -s "$rendered" "$scratch/alias.txt" || fail "dlauditm.1 does not show the same page"
else
  groff -ww -man -Tutf8 -rLL=80n "$page" 2>"$scratch/warnings" | col -bx >"$rendered"
fi
[[ ! -s "$scratch/warnings" ]] || fail "rendering warns: $(head -5 "$scratch/warnings")"
if awk 'length > 80 { found = 1 } END { exit !found }' "$rendered"; then
  fail "rendered lines wider than 80 columns: $(awk 'length > 80' "$rendered" | head -3)"
fi

for section in NAME SYNOPSIS DESCRIPTION OPTIONS "THE DIALOGUE" "THE REPORT" FILES ENVIRONMENT \
  "EXIT STATUS" DRIVES EXAMPLES LIMITS; do
  grep -qx -- "$section" "$rendered" || fail "no section $section"
done

# Every option of --help is described under OPTIONS.
options=$(sed -n '/^OPTIONS$/,/^THE DIALOGUE$/p' "$rendered")
for option in $("$DLAUDIT" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "^ *$option\b" <<<"$options" || fail "option $option of --help is not under OPTIONS"
done

# The prompts are quoted as the program shows them (without their closing blank).
for prompt in "ENTER ALL DRIVES TO SEARCH " "OUTPUT TO PRINTER, FILE (BBS.ERR), OR SCREEN? (P/F/S) " \
  "ENTER DRIVE WITH DOWNLOAD DIRECTORIES " "ENTER DRIVE WITH UPLOAD DIRECTORY " \
  "ENTER DRIVE WITH BBSYSTEM "; do
  grep -qaF -- "$prompt" "$DLAUDIT" || fail "the program does not show '$prompt'"
  grep -qxF -- "       ${prompt% }" "$rendered" || fail "the page does not quote '$prompt'"
done
for text in "NOT FOUND ON DISK" "DUPLICATED IN DIR" "NOT FOUND IN DIR" "CAN'T OPEN" OVERFLOW \
  DLAUDIT_PRINTER_TIMEOUT BBS.TMP BBS.ERR DIR99 BBSYSTEM 1500 32767; do
  grep -qF -- "$text" "$rendered" || fail "the page does not mention $text"
done

# Every hint that turns BBS.ERR into plain text, in the README and the page,
# is the one form that takes out the CRs as well as the end mark and filler.
report=$scratch/BBS.ERR
{ printf 'OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK\r\n\032'; head -c 84 /dev/zero; } >"$report"
while IFS= read -r hint; do
  [[ "$hint" == "tr -d '\r\032\000'" ]] || fail "a plain-text hint is '$hint'"
done < <(grep -ho "tr -d '[^']*'" "$DL_SOURCE_DIR/README.md" "$rendered")
[[ $(grep -ho "tr -d '[^']*'" "$DL_SOURCE_DIR/README.md" "$rendered" | wc -l) -ge 3 ]] ||
  fail "the README and the page lost their plain-text hints"
[[ "$(tr -d '\r\032\000' <"$report")" == "OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK" ]] ||
  fail "the plain-text hint does not give the report's plain text"

finish
