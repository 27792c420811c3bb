# Shared by the whole-run tests: a scratch board and a scripted run.
# Needs DLAUDIT and DLAUDITM (the programs) and DL_SOURCE_DIR in the environment.
# shellcheck disable=SC2034 # the values below are for the scripts that source this file
set -euo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# fail MESSAGE: records a failed check and goes on.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# skip REASON: this test cannot run on this machine. ctest shows it as skipped
# (status 77); with DLAUDIT_NO_SKIP set, as in CI where every tool is
# installed, it fails instead.
skip() {
  if [[ -n "${DLAUDIT_NO_SKIP:-}" ]]; then
    echo "FAIL: cannot run here, and DLAUDIT_NO_SKIP is set: $*" >&2
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

# finish: the test's exit status.
finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# listing FILE LINE...: writes a listing, each line ended by CR LF, then 0x1A.
listing() {
  local file=$1
  shift
  : >"$file"
  local line
  for line in "$@"; do printf '%s\r\n' "$line" >>"$file"; done
  printf '\x1a' >>"$file"
}

# files DIR NAME...: makes small files.
files() {
  local dir=$1
  shift
  mkdir -p "$dir"
  local name
  for name in "$@"; do echo "$name" >"$dir/$name"; done
}

# audit PROGRAM ANSWERS [OPTIONS...]: runs PROGRAM in $scratch/c with the answers
# (one a line) on standard input; the transcript lands in $scratch/transcript and
# the exit status in $status.
audit() {
  local program=$1 answers=$2
  shift 2
  mkdir -p "$scratch/c"
  status=0
  (cd "$scratch/c" && printf '%b' "$answers" | "$program" "$@" >"$scratch/transcript" 2>"$scratch/stderr") ||
    status=$?
}

# expect_status N
expect_status() {
  [[ "$status" == "$1" ]] || fail "exit status $status, expected $1 ($(head -c 300 "$scratch/stderr"))"
}

# expect_report LINE...: BBS.ERR of drive C holds exactly these lines, each with
# CR LF, then 0x1A and filler up to a multiple of 128 bytes.
expect_report() {
  local expected="$scratch/expected.err"
  : >"$expected"
  local line
  for line in "$@"; do printf '%s\r\n' "$line" >>"$expected"; done
  printf '\x1a' >>"$expected"
  local report="$scratch/c/BBS.ERR"
  [[ -f "$report" ]] || { fail "no BBS.ERR"; return; }
  local size
  size=$(stat -c %s "$report")
  ((size % 128 == 0)) || fail "BBS.ERR is $size bytes, not a multiple of 128"
  local want
  want=$(stat -c %s "$expected")
  cmp -s -n "$want" "$report" "$expected" || {
    fail "BBS.ERR differs:"
    diff <(head -c "$want" "$report" | od -c) <(od -c "$expected") | head -20 >&2 || true
  }
  (((size + 127) / 128 == (want + 127) / 128)) || fail "BBS.ERR is $size bytes for $want bytes of report"
}

# expect_transcript_has TEXT: a whole line of the transcript is TEXT.
expect_transcript_has() {
  grep -qxF -- "$1" "$scratch/transcript" || fail "transcript lacks the line '$1'"
}

expect_transcript_lacks() {
  ! grep -qF -- "$1" "$scratch/transcript" || fail "transcript has '$1'"
}

# The bundled sample board (examples/board), its three drives mapped as
# scripts/sample.sh maps them; the report of its audit answered
# 'DEF\nF\nD\nE\nF\n', and the transcripts of that run and of the same run
# reporting to the screen.
sample_board=$DL_SOURCE_DIR/examples/board
sample_drives=(--drive "D=$sample_board/downloads" --drive "E=$sample_board/uploads"
  --drive "F=$sample_board/system")
sample_findings=("OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK"
  "MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02"
  "GHOST    ZIP  IN E:DIR99 NOT FOUND ON DISK"
  "NEW      ARC  ON DRIVE E NOT FOUND IN DIR"
  "README   TXT  ON DRIVE D NOT FOUND IN DIR")
sample_file_transcript=$DL_SOURCE_DIR/tests/e2e/expected/sample_file.txt
sample_screen_transcript=$DL_SOURCE_DIR/tests/e2e/expected/sample_screen.txt

# dlaudit makes its work file BBS.TMP on drive C before the scan, so a run that
# searches drive C catalogues it and reports it as a file in no listing;
# dlauditm keeps its catalogue in memory.
work_file_finding="BBS      TMP  ON DRIVE C NOT FOUND IN DIR"

# work_file_of PROGRAM: sets the array work_file to the program's report lines
# for its own work file on a searched drive C: work_file_finding or none.
work_file_of() {
  work_file=()
  if [[ "$1" == "$DLAUDIT" ]]; then work_file=("$work_file_finding"); fi
}

# Runs held open, to be ended by a signal.

# held PROGRAM ANSWERS [OPTIONS...]: starts PROGRAM in $scratch/c with the
# answers on a FIFO that stays open, so that the run waits for more; $held_pid.
held() {
  local program=$1 answers=$2
  shift 2
  rm -f "$scratch/hold"
  mkfifo "$scratch/hold"
  (cd "$scratch/c" && exec "$program" "$@" <"$scratch/hold" >"$scratch/transcript" 2>"$scratch/stderr") &
  held_pid=$!
  exec 3>"$scratch/hold"
  printf '%b' "$answers" >&3
}

# wait_for_line TEXT: the held run's transcript has shown TEXT.
wait_for_line() {
  for _ in $(seq 1 100); do
    grep -qxF -- "$1" "$scratch/transcript" && return 0
    sleep 0.05
  done
  fail "'$1' never appeared"
  return 1
}

# end_held SIGNAL: sends it and waits; expects the run to have died of it.
end_held() {
  kill -s "$1" "$held_pid"
  status=0
  # (Without the shell's own note of how its job died.)
  { wait "$held_pid" || status=$?; } 2>/dev/null
  exec 3>&-
  if ((status > 128)) && [[ $(kill -l $((status - 128))) == "$1" ]]; then return; fi
  fail "status $status after SIG$1, not death by SIG$1 ($(head -c 300 "$scratch/stderr"))"
}

# A real terminal through tmux: each test runs its own server, whose socket and
# configuration live in $scratch. Each session runs one program; the helpers
# below look at the session named by $session.

# use_tmux: starts using tmux (skips the test without it).
use_tmux() {
  command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"
  echo 'set -g default-terminal tmux-256color' >"$scratch/tmux.conf"
  trap 'tmux -S "$scratch/socket" kill-server >/dev/null 2>&1; rm -rf "$scratch"' EXIT
}

tm() { tmux -S "$scratch/socket" -f "$scratch/tmux.conf" "$@"; }
screen() { tm capture-pane -p -t "$session"; }
pane() { tm display -p -t "$session" "$1"; }

# session_fail MESSAGE: a failed check, with the session's screen.
session_fail() {
  fail "[$session] $*"
  screen | sed 's/^/  | /' >&2
}

# start_session NAME COLUMNS ROWS PROGRAM [ARGUMENT...]: runs the program in a
# new session of that size, in the current directory. The pane's shell notes
# the program's process id ($scratch/NAME.pid), the terminal's modes before and
# after (NAME.before, NAME.after) and the exit status (NAME.status), then stays.
start_session() {
  session=$1
  local columns=$2 rows=$3
  shift 3
  local base
  base=$(printf '%q' "$scratch/$session")
  cat >"$scratch/$session.sh" <<SCRIPT
stty -a >$base.before
(echo \$BASHPID >$base.pid && exec $(printf '%q ' "$@"))
echo \$? >$base.status
stty -a >$base.after
exec sleep 600
SCRIPT
  tm new-session -d -s "$session" -x "$columns" -y "$rows" -c "$PWD" "bash $base.sh"
}

# on_screen TEXT: some line of the screen holds TEXT.
on_screen() { grep -qF -- "$1" <<<"$(screen)"; }

# line_on_screen LINE: a whole line of the screen is LINE.
line_on_screen() { grep -qxF -- "$1" <<<"$(screen)"; }

# wait_for TEXT: waits up to 10 s for TEXT on the screen.
wait_for() {
  local _
  for _ in $(seq 1 100); do
    on_screen "$1" && return 0
    sleep 0.1
  done
  session_fail "'$1' never appeared"
  return 1
}

# wait_for_end: waits up to 10 s for the program to end.
wait_for_end() {
  local _
  for _ in $(seq 1 100); do
    [[ -s "$scratch/$session.after" ]] && return 0
    sleep 0.1
  done
  session_fail "the program did not end"
  return 1
}

# expect_session_status N: the program ended with status N.
expect_session_status() {
  local ended
  ended=$(cat "$scratch/$session.status")
  [[ "$ended" == "$1" ]] || session_fail "exit status $ended, expected $1"
}

# expect_restored ROWS: the terminal is as the program found it: modes, cursor,
# keypad, scroll region, and its own screen, not the alternate one.
expect_restored() {
  local rows=$1
  cmp -s "$scratch/$session.before" "$scratch/$session.after" || session_fail "stty -a differs after the run"
  [[ $(pane '#{cursor_flag}') == 1 ]] || session_fail "cursor not visible after the run"
  [[ $(pane '#{keypad_cursor_flag}#{keypad_flag}') == 00 ]] || session_fail "keypad mode left on"
  [[ $(pane '#{scroll_region_upper},#{scroll_region_lower}') == "0,$((rows - 1))" ]] ||
    session_fail "scroll region left at $(pane '#{scroll_region_upper},#{scroll_region_lower}')"
  [[ $(pane '#{alternate_on}') == 0 ]] || session_fail "alternate screen in use"
}

# start_logged_session NAME COLUMNS ROWS PROGRAM [ARGUMENT...]: start_session,
# with every byte the program sends to the terminal logged in $scratch/NAME.log
# (the program starts once the log is running).
start_logged_session() {
  local name=$1 columns=$2 rows=$3
  shift 3
  local go=$scratch/$name.go
  start_session "$name" "$columns" "$rows" bash -c \
    'while [[ ! -e $1 ]]; do sleep 0.02; done; shift; exec "$@"' _ "$go" "$@"
  tm pipe-pane -t "$session" -o "cat >>$(printf '%q' "$scratch/$name.log")"
  touch "$go"
}

# pane_history: the session's history and screen, wrapped lines joined.
pane_history() { tm capture-pane -p -J -S - -t "$session"; }

# answer PROMPT KEY...: waits for PROMPT on the screen, then types the keys.
answer() {
  local prompt=$1
  shift
  wait_for "$prompt" && tm send-keys -t "$session" "$@"
}

# answer_to_file DRIVES: answers the whole dialogue on the session's screen:
# DRIVES to search, the report to BBS.ERR, and Enter (the default) for each
# listing's drive.
answer_to_file() {
  answer "ENTER ALL DRIVES TO SEARCH" "$1" Enter &&
    answer "(P/F/S)" f &&
    answer "ENTER DRIVE WITH DOWNLOAD DIRECTORIES" Enter &&
    answer "ENTER DRIVE WITH UPLOAD DIRECTORY" Enter &&
    answer "ENTER DRIVE WITH BBSYSTEM" Enter
}

# program_pid: the process id of the session's program.
program_pid() { cat "$scratch/$session.pid"; }

# "${own_job[@]}" PROGRAM [ARGUMENT...] runs PROGRAM as a job of its own in the
# terminal's foreground, as an interactive shell starts a command: SIGTSTP stops
# it (a program in the session leader's group would never stop), and nothing
# takes the terminal from it while it is stopped.
# shellcheck disable=SC2034 # used by the scripts that source this file
own_job=(perl -MPOSIX -e '$SIG{TTOU} = "IGNORE";
  setpgid(0, 0) && tcsetpgrp(0, getpgrp()) or die "no job of its own: $!\n";
  $SIG{TTOU} = "DEFAULT"; exec @ARGV or die "$ARGV[0]: $!\n"')

require_root() {
  ((EUID == 0)) || skip "needs root"
}

# audit_unprivileged PROGRAM ANSWERS [OPTIONS...]: as audit, but not as root:
# a root run drops to nobody (with a copy of the program it can reach, and
# drive C handed to it); anyone else runs as themselves.
audit_unprivileged() {
  local program=$1 answers=$2
  shift 2
  mkdir -p "$scratch/c"
  if ((EUID != 0)); then
    audit "$program" "$answers" "$@"
    return
  fi
  mkdir -p "$scratch/bin"
  cp "$program" "$scratch/bin/"
  chmod 755 "$scratch" "$scratch/bin"
  chown nobody: "$scratch/c"
  status=0
  (cd "$scratch/c" && printf '%b' "$answers" |
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$scratch/bin/$(basename "$program")" "$@" \
      >"$scratch/transcript" 2>"$scratch/stderr") || status=$?
}

# spooler_that_lingers FILE: a --printer command that notes its process group
# and a process it leaves running in the background in FILE, reads the job,
# and then does not end.
spooler_that_lingers() {
  echo "|echo \$\$ >>'$1'; sleep 300 & echo \$! >>'$1'; cat >/dev/null; sleep 300"
}

# wait_for_spooler FILE: that spooler has noted both its processes.
wait_for_spooler() {
  local _
  for _ in $(seq 1 100); do
    [[ -f "$1" && $(wc -l <"$1") == 2 ]] && return 0
    sleep 0.05
  done
  fail "the spooler did not start"
  return 1
}

# expect_spooler_gone FILE WHAT: every process of that spooler's group has
# ended (a zombie that nobody reaps has ended too); stops what has not.
expect_spooler_gone() {
  local pids pid state
  mapfile -t pids <"$1"
  ((${#pids[@]} == 2)) || { fail "$2: the spooler did not start"; return; }
  for pid in "${pids[@]}"; do
    for _ in $(seq 1 100); do
      state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || state=gone
      [[ "$state" == gone || "$state" == Z ]] && break
      sleep 0.05
    done
    [[ "$state" == gone || "$state" == Z ]] || fail "$2: spooler process $pid still running"
  done
  kill -- "-${pids[0]}" 2>/dev/null || true
}
