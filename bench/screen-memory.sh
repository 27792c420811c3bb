#!/usr/bin/env bash
# The memory of a long report to the screen: dlaudit on a terminal (the
# pseudo-terminal of script(1)) reports 10,000,000 findings to the screen, and
# GNU time gives its maximum resident set size. The target: under 16 MB, since
# the console holds only a screen and a few KB of output, whatever the report.
#   bench/screen-memory.sh [BUILD_DIR]   (default build/; FINDINGS=n to change)
# Takes a minute or two: the terminal has to take some 570 MB of screen output.
# Exit status: 0 target met, 1 missed, 2 the run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:-build}")
findings=${FINDINGS:-10000000}
for tool in /usr/bin/time script; do
  command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install time bsdutils" >&2; exit 2; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/c" "$scratch/d"
# One listing that names files no drive holds: every line is a finding.
awk -v n="$findings" 'BEGIN { printf "DIR01 FINDINGS\r\n"
  for (i = 0; i < n; i++) printf "F%07d.ZIP 1 x\r\n", i; printf "\032" }' >"$scratch/d/DIR01"

# The operator's keys, each once the program waits for it: C, S, D and two
# empty replies. Keys typed before raw mode would be read cooked.
{
  sleep 1
  for key in 'C\r' s 'D\r' '\r' '\r'; do
    printf "$key"
    sleep 0.3
  done
  while [[ ! -e "$scratch/ended" ]]; do sleep 0.5; done
} | script -qec "cd $(printf %q "$scratch/c") && TERM=xterm /usr/bin/time -f %M -o ../rss \
  $(printf %q "$bin/dlaudit") --drive D=../d; echo \$? >../status; touch ../ended" /dev/null |
  { grep -a -o "NOT FOUND ON DISK" || true; } | wc -l >"$scratch/shown"

status=$(cat "$scratch/status")
shown=$(cat "$scratch/shown")
if [[ "$status" != 0 || "$shown" != "$findings" ]]; then
  echo "the run failed: status $status, $shown of $findings findings shown" >&2
  exit 2
fi
kb=$(tail -n 1 "$scratch/rss")
echo "screen report of $findings findings: maximum resident set $kb KB"
if ((kb < 16 * 1024)); then
  echo "target: under 16 MB, met"
else
  echo "target: under 16 MB, MISSED"
  exit 1
fi
