#!/usr/bin/env bash
## What --json FILE and --printer PATH may never be, by whatever path, link or
## hard link reaches it: a file a drive shows or hides, the disk image behind
## a drive, the program itself, or one of the program's standard streams,
## whatever that is (a file, a pipe, a terminal); for --json also anything but
## a regular file. Each is refused at start: one line on standard error,
## status 2, the console unused, the target and the board byte for byte as
## they were. A printer that is a device or a FIFO, and no stream, is taken.
source "$(dirname "$0")/lib.bash"

# Images as far as the refusal needs them: regular files that a drive names,
# one by a selector after its path.
drives=(--drive "D=$scratch/d" --drive "E=$scratch/board.img@/DL" --drive "F=$scratch/whole.img")
answers='CD\nF\nC\n\n\n'
# A device node that is no stream of the run: as root one made here, so that
# a --json that replaced it would not break the machine's /dev/null.
device=/dev/null
((EUID == 0)) && device=$scratch/o/null

board() {
  rm -rf "$scratch/c" "$scratch/d" "$scratch/o"
  files "$scratch/c" A.TXT
  listing "$scratch/c/DIR01" "header" "A.TXT"
  files "$scratch/d" README.TXT
  echo "an upload the drive does not show" >"$scratch/d/long name.zip"
  seq 1 20000 >"$scratch/board.img"
  seq 2 20000 >"$scratch/whole.img"
  mkdir -p "$scratch/o"
  ln "$scratch/d/README.TXT" "$scratch/o/hard"
  ln "$scratch/d/long name.zip" "$scratch/o/hidden-hard"
  ln -s ../d/README.TXT "$scratch/o/board-link"
  ln -s "$scratch/board.img" "$scratch/o/image-link"
  echo "a file of nobody's board" >"$scratch/o/outside"
  ln -s outside "$scratch/o/outside-link"
  mkfifo "$scratch/o/fifo"
  ((EUID != 0)) || mknod "$scratch/o/null" c 1 3
  printf '%b' "$answers" >"$scratch/answers"
  echo "an earlier transcript" >"$scratch/log"
  echo "earlier errors" >"$scratch/errlog"
}

# state: every file of the board, the images, the program and the other
# targets: name, kind, inode, size and time, and the bytes of each regular file.
state() {
  local all=(c d o bin board.img whole.img answers log)
  (cd "$scratch" && find "${all[@]}" -printf '%p %y %i %s %T@\n' | sort &&
    find "${all[@]}" -type f -exec md5sum {} + | sort)
}

# attempt PROGRAM STREAMS OPTION TARGET: runs PROGRAM in c with the drives and
# OPTION TARGET, its answers from $scratch/answers. STREAMS is "files" (standard
# output to $scratch/out, error to $scratch/err) or says which stream is
# otherwise: in-pipe, out-pipe, err-pipe, or out-log, err-log (that stream
# appended to $scratch/log or $scratch/errlog). $status; $scratch/err holds
# what standard error got.
attempt() {
  local program=$1 streams=$2
  shift 2
  local run=("$program" "${drives[@]}" "$@")
  local in=$scratch/answers out=$scratch/out err=$scratch/err
  : >"$out"
  : >"$err"
  cd "$scratch/c"
  set +e
  case $streams in
    files) "${run[@]}" <"$in" >"$out" 2>"$err" ;;
    in-pipe) cat "$in" | "${run[@]}" >"$out" 2>"$err" ;;
    out-pipe) "${run[@]}" <"$in" 2>"$err" | cat >"$out" ;;
    err-pipe) "${run[@]}" <"$in" 2>&1 >"$out" | cat >"$err" ;;
    out-log) "${run[@]}" <"$in" >>"$scratch/log" 2>"$err" ;;
    err-log) "${run[@]}" <"$in" >"$out" 2>>"$scratch/errlog" ;;
  esac
  local statuses=("${PIPESTATUS[@]}")
  set -e
  cd "$scratch"
  case $streams in
    in-pipe) status=${statuses[1]} ;;
    *) status=${statuses[0]} ;;
  esac
  if [[ $streams == err-log ]]; then
    tail -c +"$(($(wc -c <<<"earlier errors") + 1))" "$scratch/errlog" >"$err"
    head -n 1 "$scratch/errlog" >"$scratch/errlog.kept"
    [[ $(cat "$scratch/errlog.kept") == "earlier errors" ]] || fail "$streams: the error file lost its start"
  fi
}

# expect_refused PROGRAM OPTION TARGET: the run just made said no, and did
# nothing else.
expect_refused() {
  local name
  name=$(basename "$1")
  shift
  local what="$name $* (${streams})"
  [[ $status == 2 ]] || fail "$what: status $status, expected 2"
  [[ ! -s "$scratch/out" ]] || fail "$what: the console was used"
  [[ $(wc -l <"$scratch/err") == 1 && $(head -c "${#name}" "$scratch/err") == "$name" ]] ||
    fail "$what: standard error was: $(head -c 300 "$scratch/err")"
  [[ "$(state)" == "$before" ]] || {
    fail "$what: a file changed"
    diff <(echo "$before") <(state) | head -6 >&2 || true
  }
}

## Files, by path, link or hard link; "json" and "printer" are refused for that
## option alone (a printer may be a FIFO or a device). A hidden file of a
## board drive is the board's for both; only in drive C may a document replace
## by its own name a file that no drive can show (json.sh).
targets=(
  "both|$scratch/board.img"
  "both|$scratch/o/image-link"
  "both|$scratch/whole.img"
  "both|$scratch/o/hard"
  "both|$scratch/o/hidden-hard"
  "both|$scratch/o/board-link"
  "both|$scratch/d/long name.zip"
  "json|$scratch/o/outside-link"
  "json|$scratch/o/fifo"
  "json|$device"
  "json|$scratch/o"
)
# The program itself is a copy, so that a run that did replace it would not
# take the program away from the tests after it.
mkdir -p "$scratch/bin"
for program in "$DLAUDIT" "$DLAUDITM"; do
  copy=$scratch/bin/$(basename "$program")
  for case in "${targets[@]}" "both|$copy" "both|$scratch/o/program-link"; do
    IFS='|' read -r uses target <<<"$case"
    for option in --json --printer; do
      [[ $uses == both || "--$uses" == "$option" ]] || continue
      board
      cp --remove-destination "$program" "$copy"
      ln -s "$copy" "$scratch/o/program-link"
      before=$(state)
      streams=files
      attempt "$copy" files "$option" "$target"
      expect_refused "$copy" "$option" "$target"
    done
  done
done

## The program's own streams: each as a file and as a pipe (for --json through
## /proc/self/fd, so that a fault here could never replace /dev/stdout itself).
streams_cases=(
  "files|$scratch/answers|$scratch/answers"
  "in-pipe|/proc/self/fd/0|/dev/stdin"
  "out-log|$scratch/log|$scratch/log"
  "out-log|/proc/self/fd/1|/proc/self/fd/1"
  "out-pipe|/proc/self/fd/1|/dev/stdout"
  "err-log|$scratch/errlog|$scratch/errlog"
  "err-pipe|/proc/self/fd/2|/dev/stderr"
)
for program in "$DLAUDIT" "$DLAUDITM"; do
  for case in "${streams_cases[@]}"; do
    IFS='|' read -r streams json_target printer_target <<<"$case"
    for option in --json --printer; do
      target=$printer_target
      [[ $option == --printer ]] || target=$json_target
      board
      before=$(state)
      attempt "$program" "$streams" "$option" "$target"
      expect_refused "$program" "$option" "$target"
    done
  done
done

## Still a printer: a FIFO with a reader and a device, neither a stream; the
## report reaches them and they stay what they were.
drives=(--drive "D=$scratch/d")
for program in "$DLAUDIT" "$DLAUDITM"; do
  board
  cat "$scratch/o/fifo" >"$scratch/printed" &
  reader=$!
  streams=files
  printf 'CD\nP\nC\n\n\n' >"$scratch/answers"
  attempt "$program" files --printer "$scratch/o/fifo"
  expect_status 0
  # The reader's end, whatever the run did: the last writer goes (a FIFO
  # opened for both reading and writing does not wait for a partner).
  exec 5<>"$scratch/o/fifo"
  exec 5>&-
  wait "$reader"
  grep -q "README   TXT  ON DRIVE D NOT FOUND IN DIR" "$scratch/printed" ||
    fail "$(basename "$program") --printer FIFO: the report did not arrive"
  [[ -p "$scratch/o/fifo" ]] || fail "the FIFO is no longer one"
  attempt "$program" files --printer "$device"
  expect_status 0
  [[ -c "$device" ]] || fail "$device is no longer a device"
done

## A terminal: standard input, output and error are the one terminal of a tmux
## pane, refused by each of their names.
command -v tmux >/dev/null 2>&1 || { ((failures == 0)) || finish; skip "tmux is not installed"; }
use_tmux
board
cd "$scratch/c"
terminal_cases=("--printer /dev/stdout" "--printer /dev/stdin" "--printer /dev/stderr"
  "--printer /dev/tty"
  "--json /proc/self/fd/0" "--json /proc/self/fd/1")
for program in "$DLAUDIT" "$DLAUDITM"; do
  name=$(basename "$program")
  for i in "${!terminal_cases[@]}"; do
    read -r option target <<<"${terminal_cases[$i]}"
    start_session "$name-$i" 80 25 "$program" "$option" "$target"
    # A run that took the terminal would hold drive C from the next.
    wait_for_end || { kill "$(program_pid)"; continue; }
    expect_session_status 2
    line_on_screen "$name: $option $target: is the program's own standard input" ||
      session_fail "no refusal on the screen"
    ! on_screen "ENTER ALL DRIVES" || session_fail "the dialogue started"
  done
done

finish
