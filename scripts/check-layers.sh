#!/usr/bin/env bash
# Holds the folders to one include order. A file may include its own folder and
# the folders below it, never one above:
#   base < host < services < catalogue < scan < audit < main
# The build cannot see this (every folder shares the project's include path),
# so this check is what stops an upward include.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(base host services catalogue scan audit main)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
for folder in "${layers[@]}"; do
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    included=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$rest")
    [[ -n "${rank[$included]+x}" ]] || continue
    if ((rank[$included] > rank[$folder])); then
      echo "$file:$line: $folder/ includes $included/, which is above it" >&2
      status=1
    fi
  done < <(grep -rHn --include="*.h" --include="*.cpp" '^#include "[a-z_]*/' "$folder" || true)
done
[[ $status == 0 ]] && echo "layers: every include runs downwards (${layers[*]})"
exit $status
