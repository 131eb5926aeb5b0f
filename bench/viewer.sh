#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The viewer against less on a real 80x25 pseudo-terminal, on the same two logs of
# real-looking entries made here (about 100 KiB and 1 GiB, in a scratch folder removed
# afterwards): the time from the start to the first screen, the time for End and for a
# search whose match is near the end, and the peak resident memory. Writes
# bench/RESULTS-viewer.md.
#   bench/viewer.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
view=$(realpath "$build/dist/VIEW.EXE")
helper="$build/bench/viewer_pty"
[ -x "$view" ] || { echo "no $view: build first" >&2; exit 1; }
[ -x "$helper" ] || { echo "no $helper: build first" >&2; exit 1; }
less=$(command -v less) || { echo "less is missing: tools/deps.sh installs it" >&2; exit 1; }

work=$(mktemp -d /tmp/jotta-bench-viewer-XXXXXX)
trap 'rm -rf "$work"' EXIT
small_lines=$("$helper" make-log "$work/SMALL.LOG" $((100 * 1024)))
big_lines=$("$helper" make-log "$work/BIG.LOG" $((1024 * 1024 * 1024)))
# The log is read from the page cache in every run, as by a person who opens it again.
cat "$work/BIG.LOG" > /dev/null
status=0
table=$("$helper" "$view" "$less" "$work/SMALL.LOG" "$work/BIG.LOG") || status=$?
if [ "$status" -ne 0 ]; then
  echo "$table" >&2
  echo "a run did not go as planned: no figures written" >&2
  exit 1
fi

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
{
  echo "# Viewer benchmark"
  echo
  echo "Measured by bench/viewer.sh on $(date -u +%Y-%m-%d) ($(uname -m), ${cpu:-unknown CPU}, $(nproc) CPUs),"
  echo "TERM=xterm-256color, UTF-8, 80x25, $("$less" --version | head -1)."
  echo "The logs: $(stat -c %s "$work/SMALL.LOG") bytes ($small_lines lines) and $(stat -c %s "$work/BIG.LOG") bytes"
  echo "($big_lines lines), a date header for every day and entries through each day; the text"
  echo "searched for stands once, at 99% of the log. The viewer opens at the end of a log, less at"
  echo "its top (and at the end with +G)."
  echo
  echo "$table"
} > bench/RESULTS-viewer.md
cat bench/RESULTS-viewer.md
