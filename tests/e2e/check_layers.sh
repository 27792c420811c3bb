#!/usr/bin/env bash
## Show that scripts/check-layers.sh passes the tree as it is, and fails an
## include planted upwards or sideways between the folders and the rooms of
## host/, naming the file and the line.
source "$(dirname "$0")/lib.bash"

check=$DL_SOURCE_DIR/scripts/check-layers.sh
copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  (cd "$DL_SOURCE_DIR" && cp -r base host services catalogue scan audit main "$scratch/tree/")
}

copy
bash "$check" "$scratch/tree" >/dev/null 2>"$scratch/err" || fail "the tree as it is fails: $(cat "$scratch/err")"

# FILE|INCLUDED|ALLOWED: an include planted at the end of FILE.
cases=(
  "host/disk/drive_map.cpp|host/console/terminal.h|no"
  "host/console/terminal.cpp|host/printer/printer.h|no"
  "host/printer/spooler_printer.cpp|host/disk/disk.h|no"
  "host/signals/held_signals.cpp|host/disk/disk.h|no"
  "host/disk/fat/fat_file.cpp|host/console/console_device.h|no"
  "host/memory_reserve.cpp|host/signals/held_signals.h|no"
  "host/system.cpp|host/disk/disk.h|no"
  "base/failure.cpp|host/disk/disk.h|no"
  "host/signals/held_signals.cpp|services/console.h|no"
  "services/console.cpp|scan/find_file.h|no"
  "host/disk/fat/fat_file.cpp|host/disk/drive_map.h|yes"
  "host/console/terminal.cpp|host/signals/held_signals.h|yes"
  "host/printer/spooler_printer.cpp|host/memory_reserve.h|yes"
  "host/signals/signal_tail.cpp|host/system.h|yes"
  "services/console.cpp|host/disk/disk.h|yes"
)
for case in "${cases[@]}"; do
  IFS='|' read -r file included allowed <<<"$case"
  copy
  echo "#include \"$included\"" >>"$scratch/tree/$file"
  line=$(wc -l <"$scratch/tree/$file")
  if bash "$check" "$scratch/tree" >/dev/null 2>"$scratch/err"; then
    [[ $allowed == yes ]] || fail "$file including $included passes"
  else
    [[ $allowed == no ]] || fail "$file including $included fails: $(cat "$scratch/err")"
    grep -qF "$file:$line:" "$scratch/err" || fail "the failure does not name $file:$line: $(cat "$scratch/err")"
  fi
done

finish
