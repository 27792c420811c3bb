#!/usr/bin/env bash
## Out of memory at every size: under `ulimit -v`, from the smallest limit at
## which a program starts to the one at which it runs, each run ends in one of
## three ways, never by a signal or an abort:
##   complete    status 0, with the transcript, BBS.ERR and document of a run
##               without a limit;
##   ERROR 7     (14 when a text could not be made) at its step: status 1, the
##               line on the screen, BBS.TMP removed (unless step 25 could not
##               open it), the document's end {"how":"error","code":7,"step":N,...};
##   before the dialogue, one line "PROGRAM: out of memory" on standard error,
##               status 1, nothing on the screen and no document.
## Both programs, with and without --json and the other options. (A refusal
## at each single allocation of a run: out_of_memory_test.cpp.)
source "$(dirname "$0")/lib.bash"

# A board whose scan, audit, findings and content checks each need more memory
# than the steps before them, so that the limit is met at many steps.
d=$scratch/d
e=$scratch/e
mkdir -p "$d" "$e" "$scratch/c" "$scratch/out"
for i in $(seq 1 400); do echo "file $i" >"$d/F$i.ZIP"; done
for i in $(seq 1 150); do echo "arc $((i % 40))" >"$e/G$i.ARC"; done
: >"$d/EMPTY.TXT"
for i in $(seq 1 30); do echo "$i" >"$d/long host name $i.txt"; done
download=("HEADER OF THE DOWNLOAD LISTING")
for i in $(seq 1 250); do download+=("F$i.ZIP     1234 the description of file number $i"); done
for i in $(seq 1 900); do download+=("GONE$i.ZIP  12 not on any drive"); done
# One naming line of nearly the longest text there can be.
download+=("F400.ZIP $(head -c 32000 /dev/zero | tr '\0' 'x')")
listing "$d/DIR01" "${download[@]}"
second=("HEADER")
for i in $(seq 200 300); do second+=("f$i.zip     12 again, in lower case"); done
listing "$d/DIR02" "${second[@]}"
upload=("HEADER")
for i in $(seq 1 100); do upload+=("G$i.ARC 1 an upload"); done
listing "$e/DIR99" "${upload[@]}"
listing "$d/BBSYSTEM" "SYSTEM" "F1.ZIP" "NOPE.COM"
printf 'DE\nF\nD\nE\nD\n' >"$scratch/answers"

json=$scratch/out/audit.json

# limited LIMIT PROGRAM OPTIONS...: one run with address space LIMIT (KiB), in
# a subshell; $status, and $scratch/transcript, stderr.
limited() {
  local limit=$1 program=$2
  shift 2
  rm -f "$scratch/c/BBS.ERR" "$scratch/c/BBS.TMP" "$json"
  status=0
  # (Without the shell's own note of a run that a signal ended.)
  { (cd "$scratch/c" && ulimit -v "$limit" &&
    exec "$program" --drive "D=$d" --drive "E=$e" "$@" <"$scratch/answers" \
      >"$scratch/transcript" 2>"$scratch/stderr") || status=$?; } 2>/dev/null
}

# starts LIMIT PROGRAM: under LIMIT the loader gets the program to its own
# first step, which then either runs or says it is out of memory. Below that,
# the loader itself fails (status 127, or a fault inside ld.so) before any of
# the program has run.
starts() {
  local got=0
  (ulimit -v "$1" && exec "$2" --version) >"$scratch/version" 2>&1 || got=$?
  [[ $got == 0 ]] || [[ $got == 1 && $(cat "$scratch/version") == "$(basename "$2"): out of memory" ]]
}

# runs LIMIT PROGRAM OPTIONS...: the whole run completes under LIMIT.
runs() {
  limited "$@"
  [[ $status == 0 ]]
}

# smallest PREDICATE LOW HIGH ARGUMENTS...: the smallest limit, in pages
# between LOW and HIGH, for which PREDICATE LIMIT ARGUMENTS... holds; it holds
# for HIGH.
smallest() {
  local predicate=$1 low=$2 high=$3
  shift 3
  while ((high - low > 4)); do
    local middle=$(((low + high) / 2))
    middle=$((middle - middle % 4))
    if "$predicate" "$middle" "$@"; then high=$middle; else low=$middle; fi
  done
  echo "$high"
}

# check LIMIT NAME PROGRAM OPTIONS...: one limited run, judged against the
# unlimited run kept in $scratch/full.*.
check() {
  local limit=$1 name=$2 program=$3
  shift 3
  limited "$limit" "$program" "$@"
  local where="$name under $limit KiB"
  local program_name
  program_name=$(basename "$program")
  if ((status == 0)); then
    cmp -s "$scratch/transcript" "$scratch/full.transcript" || fail "$where: status 0, transcript differs"
    cmp -s "$scratch/c/BBS.ERR" "$scratch/full.err" || fail "$where: status 0, BBS.ERR differs"
    if [[ -f "$scratch/full.json" ]]; then
      cmp -s "$json" "$scratch/full.json" || fail "$where: status 0, document differs"
    fi
    outcome=complete
    return
  fi
  if ((status == 1)) && [[ ! -s "$scratch/transcript" ]] &&
    [[ $(cat "$scratch/stderr") == "$program_name: out of memory" ]]; then
    [[ ! -e "$json" ]] || fail "$where: a document before the dialogue"
    [[ ! -e "$scratch/c/BBS.TMP" && ! -e "$scratch/c/BBS.ERR" ]] || fail "$where: a file made before the dialogue"
    [[ -z $(find "$scratch/out" -name '*.tmp') ]] || fail "$where: a temporary document is left"
    outcome=before
    return
  fi
  # The ERROR line, which the screen may break between its items at 80 columns.
  local error
  error=$(tr -d '\n' <"$scratch/transcript" | grep -aoE 'ERROR  (7|14)  IN LINE  [0-9]+ $' || true)
  if ((status == 1)) && [[ -n "$error" && -z $(tail -n 1 "$scratch/transcript") ]]; then
    local code step
    read -r _ code _ _ step <<<"$error"
    [[ $program_name == dlauditm || ! -e "$scratch/c/BBS.TMP" || $step == 25 ]] ||
      fail "$where: $error, and BBS.TMP is left"
    if [[ -f "$scratch/full.json" ]]; then
      local end="\"end\":{\"how\":\"error\",\"code\":$code,\"step\":$step,\"exit_status\":1}}"
      [[ $(tail -n 1 "$json" 2>/dev/null) == "$end" ]] ||
        fail "$where: $error, the document ends $(tail -c 80 "$json" 2>/dev/null || echo '(none)')"
    fi
    outcome="error $code at $step"
    return
  fi
  fail "$where: status $status, $(tail -n 2 "$scratch/transcript" | tr '\n' '|') $(head -c 200 "$scratch/stderr")"
  outcome="status $status"
}

# sweep NAME PROGRAM OPTIONS...: every outcome from the smallest limit that
# starts the program to a little above the one that runs it. The limit goes up
# 8 pages at a time, and a page at a time through 8 pages where the outcome
# changed.
sweep() {
  local name=$1 program=$2
  shift 2
  (cd "$scratch/c" && rm -f BBS.ERR BBS.TMP "$json" &&
    "$program" --drive "D=$d" --drive "E=$e" "$@" <"$scratch/answers" >"$scratch/full.transcript") ||
    { fail "$name: the unlimited run failed"; return; }
  cp "$scratch/c/BBS.ERR" "$scratch/full.err"
  rm -f "$scratch/full.json"
  [[ ! -f "$json" ]] || cp "$json" "$scratch/full.json"

  local high=$((1024 * 1024))
  runs "$high" "$program" "$@" || { fail "$name: does not run under $high KiB"; return; }
  local low
  low=$(smallest starts 1024 "$high" "$program")
  high=$(($(smallest runs "$low" "$high" "$program" "$@") + 64))
  local -A seen=()
  local limit=$low previous page
  check "$limit" "$name" "$program" "$@"
  seen[$outcome]=1
  while ((limit < high)); do
    previous=$outcome
    check $((limit + 32)) "$name" "$program" "$@"
    if [[ $outcome != "$previous" ]]; then
      for ((page = limit + 4; page < limit + 32; page += 4)); do
        check "$page" "$name" "$program" "$@"
        seen[$outcome]=1
      done
      check $((limit + 32)) "$name" "$program" "$@"
    fi
    seen[$outcome]=1
    limit=$((limit + 32))
  done
  echo "$name, $low to $high KiB: $(printf '%s\n' "${!seen[@]}" | sort | paste -sd ',' | sed 's/,/, /g')"
}

for program in "$DLAUDIT" "$DLAUDITM"; do
  name=$(basename "$program")
  unset GLIBC_TUNABLES
  sweep "$name" "$program"
  # The heap grown by the page, not 128 KiB at a time: the limit is met at
  # every step that needs a page more than the steps before it.
  export GLIBC_TUNABLES=glibc.malloc.top_pad=0
  sweep "$name, heap by the page" "$program"
  sweep "$name --json, heap by the page" "$program" --json "$json" --unseen --fold-case --strict
  sweep "$name contents, heap by the page" "$program" --json "$json" --same-content --empty
done

finish
