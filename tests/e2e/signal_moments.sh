#!/usr/bin/env bash
## SIGTERM at any moment of a run with --json: the document's findings are
## exactly the lines of BBS.ERR as the signal left it, and the exit status is
## the one the document's end names, a signal's or, once the document is
## written, the run's own. The moments are spread over a whole run and past its
## end; what is checked is only that the two agree.
source "$(dirname "$0")/lib.bash"
command -v jq >/dev/null || skip "jq is not installed"

# Thousands of findings of every phase: names missing from the disks, files
# no listing names on three drives (each drive's host names are looked up for
# the document when its first such file is reported), and empty files.
rm -rf "$scratch/c" "$scratch/d" "$scratch/e"
mkdir -p "$scratch/c" "$scratch/d" "$scratch/e"
{
  echo header
  seq -f 'G%05g.ZIP' 1 3000
} | sed 's/$/\r/' >"$scratch/c/DIR01"
(cd "$scratch/c" && seq -f 'C%04g.DAT' 1 1000 | xargs touch)
(cd "$scratch/d" && seq -f 'D%04g.DAT' 1 1500 | xargs touch)
(cd "$scratch/e" && seq -f 'E%04g.DAT' 1 1500 | xargs -n 100 sh -c 'for f; do echo x >"$f"; done' _)
printf 'CDE\nF\nC\n\n\n' >"$scratch/answers"
json=$scratch/run.json
options=(--drive "D=$scratch/d" --drive "E=$scratch/e" --empty --json "$json")

# start PROGRAM: runs it on the board in the background; $pid.
start() {
  rm -f "$scratch/c/BBS.ERR" "$scratch/c/BBS.TMP" "$json"
  (cd "$scratch/c" && exec "$1" "${options[@]}" <"$scratch/answers" >/dev/null 2>"$scratch/stderr") &
  pid=$!
}

# The length of a whole run, to spread the moments over.
started=$(date +%s%N)
start "$DLAUDIT"
status=0
wait "$pid" || status=$?
expect_status 0
whole=$((($(date +%s%N) - started) / 1000))  # microseconds
lines=$(jq '.findings | length' "$json")
((lines > 6000)) || fail "a whole run has only $lines findings"

moments=40
signalled=0
normal=0
for ((i = 0; i < moments; i++)); do
  delay=$((whole * 13 / 10 * i / moments))
  start "$DLAUDIT"
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -TERM "$pid" 2>/dev/null || true
  status=0
  { wait "$pid" || status=$?; } 2>/dev/null
  what="SIGTERM after $delay us"
  if [[ ! -e "$json" ]]; then
    # Ended before the document was begun, so before any report too.
    [[ $status == 143 ]] || fail "$what: no document, status $status"
    [[ ! -e "$scratch/c/BBS.ERR" ]] || fail "$what: BBS.ERR without a document"
    continue
  fi
  jq -r '.end.exit_status, .end.how, (.end | tostring), (.findings[].text)' "$json" \
    >"$scratch/document" || { fail "$what: the document does not parse"; continue; }
  { read -r documented; read -r how; read -r end; } <"$scratch/document"
  [[ $documented == "$status" ]] || fail "$what: status $status, end $end"
  case $how in
    signal) signalled=$((signalled + 1)) ;;
    normal) normal=$((normal + 1)) ;;
    *) fail "$what: end $end" ;;
  esac
  if [[ -e "$scratch/c/BBS.ERR" ]]; then
    size=$(stat -c %s "$scratch/c/BBS.ERR")
    ((size > 0 && size % 128 == 0)) || fail "$what: BBS.ERR is $size bytes"
    tr -d '\r' <"$scratch/c/BBS.ERR" | sed 's/\x1a.*//' | sed '/^\x00*$/d' >"$scratch/report"
  else
    : >"$scratch/report"
  fi
  tail -n +4 "$scratch/document" >"$scratch/findings"
  cmp -s "$scratch/report" "$scratch/findings" ||
    fail "$what: $(wc -l <"$scratch/findings") findings for $(wc -l <"$scratch/report") report lines;" \
      "last '$(tail -n 1 "$scratch/findings")' and '$(tail -n 1 "$scratch/report")'"
done
echo "$signalled runs ended by the signal, $normal normally"

finish
