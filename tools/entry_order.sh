#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes logbook/entry_order.ld, the linker script that puts the code a command-line entry
# runs together at the front of JOTTA.EXE's text (its own output section, .text.entry), so
# that the entry's start maps a piece of the program's text instead of all of it: the kernel
# maps a program's text a large piece at a time around each page first run, and the entry's
# functions otherwise lie spread over the whole of it. The large zeroed variables go behind
# the small ones likewise (.bss.large), each page of those being a fault of its own.
#
# The code run is taken from callgrind (valgrind) on a Release build relinked without the
# script: JOTTA.EXE and its host face (jl) entering a line into a new log, a log of today
# and a log last written on another day. Each input section with an instruction run in it is
# named, in the order of the plain link, those of the commonest entry first; the fragments
# of _fini go with them, since exit runs it. A section the script names that a later build lacks is passed over by the linker,
# and code that is new since is linked where it would be: the script only ever costs
# memory, never correctness. Run it again when bench/entry_sync.sh shows the entry's
# memory grown, and commit the result.
#   tools/entry_order.sh [Release build folder]   (default: build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build-release}")
link="$build/logbook/CMakeFiles/jotta.dir/link.txt"
[ -f "$link" ] || { echo "no $link: configure and build a Release build first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/jotta-entry-order-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The plain link, with a map of where each input section went.
read -r -a words <"$link"
plain=()
skip_next=0
for word in "${words[@]}"; do
  if ((skip_next)); then plain+=("$work/JOTTA.EXE"); skip_next=0; continue; fi
  case $word in
  -Wl,-T,*entry_order.ld) ;;
  -o) plain+=(-o); skip_next=1 ;;
  *) plain+=("$word") ;;
  esac
done
(cd "$build/logbook" && "${plain[@]}" "-Wl,-Map=$work/JOTTA.map")
ln -s JOTTA.EXE "$work/jl"

# The entries, each under callgrind.
mkdir "$work/C" "$work/C/LOG"
export JOTTA_DRIVE_C=$work/C LOGDIR='C:\LOG\'
run=0
entry() {
  run=$((run + 1))
  valgrind -q --tool=callgrind --dump-instr=yes --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$work/run.$run" "$@" >/dev/null 2>&1 </dev/null || true
}
for program in "$work/JOTTA.EXE" "$work/jl"; do
  rm -f "$work/C/LOG/MAIN.LOG" "$work/C/LOG/main.log"
  entry "$program" meeting moved to Friday                     # a new log
  entry "$program" meeting moved to Friday                     # a log of today
  touch -d '3 days ago' "$work/C/LOG/"*
  entry "$program" meeting moved to Friday                     # a log of another day
done

# The addresses run in JOTTA.EXE, then the input sections of .text that hold one: first
# those of the commonest entry (JOTTA.EXE, a log of today, run 2), which then lie together
# within as few of the kernel's pieces as can be, then those of the others.
addresses() {
  awk -v exe="$work/JOTTA.EXE" '
    function hex(text,   i, value) {
      value = 0
      for (i = 3; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
      return value
    }
    /^ob=/ { mine = (substr($0, 4) == exe); next }
    mine && /^0x[0-9a-f]+ / { print hex($1) }
  ' "$@" | sort -n -u
}
addresses "$work/run.2" >"$work/common.addresses"
addresses "$work"/run.* >"$work/all.addresses"
[ -s "$work/common.addresses" ] || { echo "callgrind recorded nothing of JOTTA.EXE" >&2; exit 1; }

# A hexadecimal number of the map as a value (mawk has no strtonum), for both awk programs.
awk_hex='
  function hex(text,   i, value) {
    value = 0
    text = tolower(text)
    sub(/^0x/, "", text)
    for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return value
  }

'

sections() {
  awk -v addresses="$1" "$awk_hex"'
  function section(name, start, size, file) {
    if (size == 0 || name == "") return
    count++; names[count] = name; starts[count] = start; sizes[count] = size; files[count] = file
  }
  BEGIN { while ((getline line < addresses) > 0) run[++runs] = line + 0 }
  /^Linker script and memory map/ { mapped = 1; next }
  !mapped { next }
  /^ \.text[^ ]*$/ { pending = $1; next }
  pending != "" && /^ +0x[0-9a-f]+ +0x[0-9a-f]+ / { section(pending, hex($1), hex($2), $3); pending = ""; next }
  /^ \.text[^ ]* +0x[0-9a-f]+ +0x[0-9a-f]+ / { section($1, hex($2), hex($3), $4); pending = ""; next }
  { pending = "" }
  END {
    # Both lists are in address order: walk them together.
    r = 1
    for (s = 1; s <= count; s++) {
      while (r <= runs && run[r] < starts[s]) r++
      if (r > runs || run[r] >= starts[s] + sizes[s]) continue
      name = names[s]
      if (name == ".text" || name == ".text.startup" || name == ".text.unlikely") {
        # A member of an archive is named archive:member.
        file = files[s]; sub(/.*\//, "", file)
        if (file ~ /\(.*\)$/) { sub(/\(/, ":", file); sub(/\)$/, "", file) }
        line = "    *" file "(" name ")"
      } else {
        line = "    *(" name ")"
      }
      if (!(line in seen)) { seen[line] = 1; print line }
    }
  }
' "$work/JOTTA.map"
}
sections "$work/common.addresses" >"$work/sections"
echo "    KEEP (*(SORT_NONE(.fini)))" >>"$work/sections"
sections "$work/all.addresses" | grep -vxF -f "$work/sections" >>"$work/sections" || true
[ -s "$work/sections" ] || { echo "no section of the map holds an address run" >&2; exit 1; }

# The program's large zeroed variables (4 KiB or more: the console's state, the signal stack,
# names of up to a path's length), which an entry does not touch, go behind the others, so
# that the small ones an entry does touch share a page or two instead of one page each.
awk "$awk_hex"'
  /^Linker script and memory map/ { mapped = 1; next }
  !mapped { next }
  /^ \.bss\.[^ ]*$/ { pending = $1; next }
  pending != "" && /^ +0x[0-9a-f]+ +0x[0-9a-f]+ / { if (hex($2) >= 4096) print "    *(" pending ")"; pending = ""; next }
  /^ \.bss\.[^ ]* +0x[0-9a-f]+ +0x[0-9a-f]+ / { if (hex($3) >= 4096) print "    *(" $1 ")"; pending = ""; next }
  { pending = "" }
' "$work/JOTTA.map" | awk '!seen[$0]++' >"$work/large"

{
  echo "/* SPDX-License-Identifier: MIT */"
  echo "/* The code a command-line entry of JOTTA.EXE runs, at the front of its text (written by"
  echo "   tools/entry_order.sh, which says why; regenerate it there rather than by hand). */"
  echo "SECTIONS"
  echo "{"
  echo "  .text.entry :"
  echo "  {"
  cat "$work/sections"
  echo "  }"
  echo "}"
  echo "INSERT BEFORE .text;"
  if [ -s "$work/large" ]; then
    echo "SECTIONS"
    echo "{"
    echo "  .bss.large (NOLOAD) :"
    echo "  {"
    cat "$work/large"
    echo "  }"
    echo "}"
    echo "INSERT AFTER .bss;"
  fi
} >"$root/logbook/entry_order.ld"
echo "logbook/entry_order.ld: $(wc -l <"$work/sections") input sections of code, $(wc -l <"$work/large") large variables"
