#!/usr/bin/env bash
## The bytes of a listing reach the terminal only as glyphs: in the locale's
## codeset, never as a byte 0x80-0x9F (which a terminal obeying 8-bit controls
## takes as CSI, OSC, DCS), and control bytes in a report line are drawn, not
## obeyed, on the screen and in the transcript.
source "$(dirname "$0")/lib.bash"

use_tmux
export LANG=C.UTF-8  # the terminal's own locale; each program gets its own below

# run NAME LOCALE BOARD: the audit of BOARD as drive D, to the screen.
run() {
  local name=$1 locale=$2 board=$3
  rm -rf "$scratch/c"
  mkdir -p "$scratch/c"
  cd "$scratch/c"
  start_logged_session "$name" 80 25 env LANG="$locale" LC_ALL="$locale" "$DLAUDIT" --drive "D=$board"
  cd "$scratch"
  answer "ENTER ALL DRIVES TO SEARCH" D Enter
  answer "(P/F/S)" s
  answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" D Enter
  answer "ENTER DRIVE WITH UPLOAD DIRECTORY" Enter
  answer "ENTER DRIVE WITH BBSYSTEM" Enter
  wait_for_end && expect_session_status 0
}

# Every byte from 0x80 to 0xFF in the names of a listing, seven a name.
high=$scratch/high
mkdir -p "$high"
lines=("DIR01 EIGHT-BIT NAMES")
for ((first = 0x80; first <= 0xFF; first += 7)); do
  name=X
  for ((byte = first; byte < first + 7 && byte <= 0xFF; ++byte)); do name+=$(printf "\\x$(printf %x "$byte")"); done
  lines+=("$name.ZIP")
done
listing "$high/DIR01" "${lines[@]}"

## LANG=C: ASCII look-alikes, and no byte 0x80-0x9F at all.
run ascii C "$high"
line_on_screen "XCueaaaa ZIP  IN D:DIR01 NOT FOUND ON DISK" || session_fail "no ASCII look-alikes under LANG=C"
! LC_ALL=C grep -q $'[\x80-\x9f]' "$scratch/ascii.log" || session_fail "a byte 0x80-0x9F reached the terminal"

## A UTF-8 locale: the glyphs themselves (whose UTF-8 does hold such bytes).
run utf8 C.UTF-8 "$high"
line_on_screen "XÇüéâäàå ZIP  IN D:DIR01 NOT FOUND ON DISK" || session_fail "no glyphs under C.UTF-8"

## Form feed, bell and cursor right in listed names: drawn as ♀ • ∟, the lines
## before them still on the screen.
controls=$scratch/controls
mkdir -p "$controls"
listing "$controls/DIR01" "DIR01 CONTROLS" "BEFORE.ZIP" $'\x0c.ZIP' $'A\x07B\x1cC.ZIP' "AFTER.ZIP"
shown=("BEFORE   ZIP  IN D:DIR01 NOT FOUND ON DISK"
  "♀        ZIP  IN D:DIR01 NOT FOUND ON DISK"
  "A•B∟C    ZIP  IN D:DIR01 NOT FOUND ON DISK"
  "AFTER    ZIP  IN D:DIR01 NOT FOUND ON DISK")
run controls C.UTF-8 "$controls"
for line in "${shown[@]}"; do
  line_on_screen "$line" || session_fail "'$line' is not on the screen"
done
! grep -q $'[\x07\x0c\x1c]' "$scratch/controls.log" || session_fail "a listing's control byte reached the terminal"

## The transcript of script mode follows the same rule.
audit "$DLAUDIT" 'D\ns\nD\n\n\n' --drive "D=$controls"
expect_status 0
for line in "${shown[@]}"; do expect_transcript_has "$line"; done

finish
