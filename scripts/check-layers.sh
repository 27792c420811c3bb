#!/usr/bin/env bash
# Holds the folders to one include order. A file may include its own folder and
# the folders ranked below it, never one ranked above or beside it:
#   base
#   host            (host/*.h: the system calls, the memory reserve)
#   host/signals
#   host/disk  host/console  host/printer    (rooms beside one another)
#   services < catalogue < scan < audit < main
# A folder's sub-folders belong to it (host/disk/fat is host/disk). The build
# cannot see this (every folder shares the project's include path), so this
# check is what stops an upward include.
#   scripts/check-layers.sh [ROOT]   ROOT: the tree to check (default: this one)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Each folder's rank; folders of one rank sit beside one another.
ranks='base=0 host=1 host/signals=2 host/disk=3 host/console=3 host/printer=3
       services=4 catalogue=5 scan=6 audit=7 main=8'

# One awk over every include: "FILE:LINE:#include "PATH"".
grep -rHn --include="*.h" --include="*.cpp" '^#include "[a-z_]*/' \
  base host services catalogue scan audit main |
  awk -v ranks="$ranks" '
    BEGIN {
      n = split(ranks, pairs, /[ \n]+/)
      for (i = 1; i <= n; i++) if (split(pairs[i], kv, "=") == 2) rank[kv[1]] = kv[2]
    }
    # The ranked folder of a path: host/ROOM/... is that room, when it is one.
    function folder(path,   parts, count) {
      count = split(path, parts, "/")
      if (parts[1] == "host" && count > 2 && (("host/" parts[2]) in rank)) return "host/" parts[2]
      return (parts[1] in rank) ? parts[1] : ""
    }
    {
      split($0, fields, ":")
      file = fields[1]; line = fields[2]
      included = $0; sub(/^[^"]*"/, "", included); sub(/".*$/, "", included)
      from = folder(file); to = folder(included)
      if (from == "" || to == "" || from == to) next
      if (rank[to] >= rank[from]) {
        printf "%s:%s: %s/ includes %s, which is not below it\n", file, line, from, included > "/dev/stderr"
        bad = 1
      }
    }
    END { exit bad }
  ' || exit 1
echo "layers: every include runs downwards (base < host < host/signals < host/disk, host/console, host/printer < services < catalogue < scan < audit < main)"
