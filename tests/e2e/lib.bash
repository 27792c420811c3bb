# Shared by the whole-run tests: a scratch board and a scripted run.
# Needs DLAUDIT and DLAUDITM (the programs) and DL_SOURCE_DIR in the environment.
set -euo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# fail MESSAGE: records a failed check and goes on.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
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

# skip REASON: the checks cannot run here; ctest counts status 77 as skipped.
skip() {
  echo "SKIP: $*"
  exit 77
}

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

# A spooler command for --printer that notes its process group and a process
# it left running in the background in FILE, then reads the job.
spooler_that_lingers() {
  echo "|echo \$\$ >>'$1'; sleep 300 & echo \$! >>'$1'; cat >/dev/null; sleep 300"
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
