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
    diff <(head -c "$want" "$report" | od -c) <(od -c "$expected") | head -20 >&2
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
