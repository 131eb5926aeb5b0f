#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The logbook's command-line entry: its cost against /bin/true, an entry into a 1 GiB log
# against one into an empty log, its peak resident memory and its system calls. Writes the
# figures into the entry section of bench/RESULTS.md.
#   bench/entry.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jotta=$(realpath "$build/dist/JOTTA.EXE")
[ -x "$jotta" ] || { echo "no $jotta: build first" >&2; exit 1; }

drive=$(mktemp -d /tmp/jotta-bench-XXXXXX)
trap 'rm -rf "$drive"' EXIT
mkdir "$drive/LOG"
# A sparse 1 GiB log that ends with a line end, and an empty one.
truncate -s $((1024 * 1024 * 1024 - 2)) "$drive/LOG/BIG.LOG"
printf '\r\n' >> "$drive/LOG/BIG.LOG"
: > "$drive/LOG/EMPTY.LOG"
export JOTTA_DRIVE_C=$drive LOGDIR='C:\LOG\'

words=(meeting moved to Friday)
results=$(mktemp)
hyperfine -N --warmup 20 --min-runs 300 --export-markdown "$results" \
  -n '/bin/true' '/bin/true' \
  -n 'entry into MAIN.LOG' "$jotta ${words[*]}" \
  -n 'entry into an empty log' "$jotta :EMPTY.LOG ${words[*]}" \
  -n 'entry into a 1 GiB log' "$jotta :BIG.LOG ${words[*]}"

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
syscalls() {
  local out
  out=$(mktemp)
  strace -f -c -o "$out" "$@" >/dev/null
  awk '/ total$/ { print $(NF-2) }' "$out"
  rm -f "$out"
}
true_kb=$(peak_kb /bin/true)
entry_kb=$(peak_kb "$jotta" "${words[@]}")
big_kb=$(peak_kb "$jotta" :BIG.LOG "${words[@]}")
true_calls=$(syscalls /bin/true)
entry_calls=$(syscalls "$jotta" "${words[@]}")
big_calls=$(syscalls "$jotta" :BIG.LOG "${words[@]}")

section=$(mktemp)
{
  echo "<!-- entry:begin -->"
  echo "## Command-line entry (bench/entry.sh)"
  echo
  echo "$(date -u +%Y-%m-%d), $(nproc) CPUs, $(uname -sr). Each entry opens MAIN.LOG; the last"
  echo "two then switch to their log (an empty one, and a sparse 1 GiB one)."
  echo
  cat "$results"
  echo
  echo "| One entry | Peak resident memory | System calls |"
  echo "|:---|---:|---:|"
  echo "| \`/bin/true\` | ${true_kb} KiB | ${true_calls} |"
  echo "| \`JOTTA.EXE ${words[*]}\` | ${entry_kb} KiB | ${entry_calls} |"
  echo "| \`JOTTA.EXE :BIG.LOG ${words[*]}\` (1 GiB log) | ${big_kb} KiB | ${big_calls} |"
  echo "<!-- entry:end -->"
} > "$section"
rm -f "$results"

# Only the entry section of RESULTS.md is replaced; other benchmarks keep theirs.
touch bench/RESULTS.md
if grep -q '<!-- entry:begin -->' bench/RESULTS.md; then
  awk -v file="$section" '
    /<!-- entry:begin -->/ { while ((getline line < file) > 0) print line; skip = 1; next }
    /<!-- entry:end -->/ { skip = 0; next }
    !skip { print }' bench/RESULTS.md > bench/RESULTS.md.new
  mv bench/RESULTS.md.new bench/RESULTS.md
else
  [ -s bench/RESULTS.md ] || printf '# Benchmark results\n\n' > bench/RESULTS.md
  cat "$section" >> bench/RESULTS.md
fi
rm -f "$section"
cat bench/RESULTS.md
