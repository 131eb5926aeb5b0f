#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What putting each entry on stable storage costs: the logbook's command-line entry (which
# syncs its line before it ends, its log's end read for the day of its last header) against a
# C floor that opens the log for appending, writes one line and closes it, with and without
# fdatasync; the floor is built twice, plainly and with the logbook's own linkage (the same
# shared libraries, position-independent, bound at once), which is the one the aims hold
# against: the entry within 1.10 times that floor with the sync, and its peak resident memory
# within that floor's + 300 KB. The deciding figures come from runs taken in turn
# (bench/interleave.c, and the memory likewise), so that the machine's drift meets every
# command alike; hyperfine's table is there for the usual view. Writes bench/RESULTS-sync.md.
#   bench/entry_sync.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jotta=$(realpath "$build/dist/JOTTA.EXE")
[ -x "$jotta" ] || { echo "no $jotta: build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/jotta-bench-sync-XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/entry_floor" bench/entry_floor.c
# The logbook's own linkage: its shared libraries (each loaded), PIE, immediate binding.
mapfile -t needed < <(readelf -d "$jotta" | sed -n 's/.*Shared library: \[lib\([^].]*\)\.so.*/\1/p' | grep -vx c)
libs=()
for lib in "${needed[@]}"; do [ "$lib" = ld-linux-x86-64 ] || libs+=("-l$lib"); done
cc -O2 -fPIE -pie -Wl,-z,now -Wl,-z,relro -Wl,--no-as-needed -o "$work/entry_floor_linked" bench/entry_floor.c "${libs[@]}"
cc -O2 -o "$work/interleave" bench/interleave.c
mkdir "$work/LOG"
export JOTTA_DRIVE_C=$work LOGDIR='C:\LOG\'
words=(meeting moved to Friday)
"$jotta" "${words[@]}"  # the log exists: every measured entry appends to it
floor=("$work/entry_floor" "$work/LOG/FLOOR.LOG")
linked=("$work/entry_floor_linked" "$work/LOG/FLOOR.LOG")

runs=2000
figures=$("$work/interleave" "$runs" "${floor[@]}" nosync -- "${floor[@]}" sync -- "${linked[@]}" sync -- "$jotta" "${words[@]}")
read -r floor_median floor_p10 floor_p90 floor_sync_median floor_sync_p10 floor_sync_p90 \
  linked_median linked_p10 linked_p90 entry_median entry_p10 entry_p90 < <(echo $figures)
ratio=$(awk -v a="$entry_median" -v b="$linked_median" 'BEGIN { printf "%.3f", a / b }')
ratio_sync=$(awk -v a="$entry_median" -v b="$floor_sync_median" 'BEGIN { printf "%.3f", a / b }')
ratio_plain=$(awk -v a="$entry_median" -v b="$floor_median" 'BEGIN { printf "%.3f", a / b }')
sync_cost=$(awk -v a="$floor_sync_median" -v b="$floor_median" 'BEGIN { printf "%.3f", a - b }')

# Peak resident memory, in KiB: the medians of runs taken in turn.
memory_runs=101
: >"$work/floor.kb"
: >"$work/entry.kb"
for ((i = 0; i < memory_runs; i++)); do
  /usr/bin/time -a -o "$work/floor.kb" -f %M "${linked[@]}" sync
  /usr/bin/time -a -o "$work/entry.kb" -f %M "$jotta" "${words[@]}" >/dev/null
done
median_kb() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
floor_kb=$(median_kb "$work/floor.kb")
entry_kb=$(median_kb "$work/entry.kb")
memory_over=$((entry_kb - floor_kb))

hyperfine -N --warmup 20 --min-runs 300 --export-markdown "$work/hyperfine.md" \
  -n 'floor: open write close' "${floor[*]} nosync" \
  -n 'floor: open write fdatasync close' "${floor[*]} sync" \
  -n 'JOTTA.EXE entry (synced)' "$jotta ${words[*]}" >/dev/null
fs=$(df -T "$work" | awk 'NR == 2 { print $2 }')

{
  echo "# Synced entries (bench/entry_sync.sh)"
  echo
  echo "Measured on $(date -u +%Y-%m-%d) ($(uname -m), $(nproc) CPUs, $(uname -sr)), the log on $fs."
  echo "The logbook puts each line on stable storage (fdatasync) before it waits for the next"
  echo "one or ends; the floor is a C program that opens the log for appending, writes one line"
  echo "and closes it, with and without fdatasync."
  echo
  echo "$runs runs of each, taken in turn (bench/interleave.c), wall time in ms:"
  echo
  echo "| Command | Median | 10th percentile | 90th percentile |"
  echo "|:---|---:|---:|---:|"
  echo "| floor: open, write, close | $floor_median | $floor_p10 | $floor_p90 |"
  echo "| floor: open, write, fdatasync, close | $floor_sync_median | $floor_sync_p10 | $floor_sync_p90 |"
  echo "| the same, with the logbook's linkage (${libs[*]} -lc, PIE, -z now) | $linked_median | $linked_p10 | $linked_p90 |"
  echo "| \`JOTTA.EXE ${words[*]}\` (synced) | $entry_median | $entry_p10 | $entry_p90 |"
  echo
  echo "| Measure | Value |"
  echo "|:---|---:|"
  echo "| the entry against the floor of its own linkage with fdatasync (medians) | ${ratio}x (aim: 1.10x at most) |"
  echo "| the entry against the plain floor with fdatasync | ${ratio_sync}x |"
  echo "| peak resident memory: the floor of its own linkage, the entry ($memory_runs runs each in turn, medians) | ${floor_kb} KiB, ${entry_kb} KiB |"
  echo "| the entry's memory over that floor's | ${memory_over} KiB (aim: 300 KB, 293 KiB, at most) |"
  echo "| the synced entry against the floor without fdatasync | ${ratio_plain}x |"
  echo "| what fdatasync adds to the floor | ${sync_cost} ms |"
  echo
  echo "hyperfine, each command's runs in one block:"
  echo
  cat "$work/hyperfine.md"
} > bench/RESULTS-sync.md
cat bench/RESULTS-sync.md
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.10) }' || echo "the entry costs more than 1.10 times the floor of its own linkage" >&2
((memory_over <= 293)) || echo "the entry's memory is more than the floor's + 300 KB" >&2
