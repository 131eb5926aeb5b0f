#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installer on a real 80x25 pseudo-terminal: the bytes sent for each screen and for
# each typed character of an answer, on a scratch drive with the defaults taken except the
# log directory (NOTES, so that the AUTOEXEC.BAT step is offered). Writes
# bench/RESULTS-installer.md.
#   bench/installer.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dist=$(realpath "$build/dist")
helper="$build/bench/installer_pty"
[ -x "$dist/INSTALL.EXE" ] || { echo "no $dist/INSTALL.EXE: build first" >&2; exit 1; }
[ -x "$helper" ] || { echo "no $helper: build first" >&2; exit 1; }

drive=$(mktemp -d /tmp/jotta-bench-installer-XXXXXX)
trap 'rm -rf "$drive"' EXIT
mkdir "$drive/DOS"
cp "$dist/DOS/COMMAND.COM" "$drive/DOS/COMMAND.COM"
status=0
table=$("$helper" "$dist/INSTALL.EXE" "$drive" "$drive/printer.txt") || status=$?
if [ "$status" -ne 0 ]; then
  echo "$table" >&2
  echo "the installer's run did not go as planned: no figures written" >&2
  exit 1
fi

# The run did what its answers asked for.
expected='SET LOGDIR=C:\NOTES\'
grep -qxF "$expected"$'\r' "$drive/AUTOEXEC.BAT" || { echo "AUTOEXEC.BAT lacks $expected" >&2; exit 1; }
for file in JOTTA.EXE L.EXE VIEW.EXE JOTTA.DOC V.BAT P.BAT; do
  [ -f "$drive/$file" ] || { echo "$file was not installed" >&2; exit 1; }
done
[ -d "$drive/NOTES" ] || { echo "the log directory NOTES was not made" >&2; exit 1; }
cmp -s "$drive/printer.txt" "$dist/JOTTA.DOC" || { echo "the printed manual differs from JOTTA.DOC" >&2; exit 1; }

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
{
  echo "# Installer benchmark"
  echo
  echo "Measured by bench/installer.sh on $(date -u +%Y-%m-%d) ($(uname -m), ${cpu:-unknown CPU}, $(nproc) CPUs),"
  echo "TERM=xterm-256color, UTF-8, 80x25. Defaults taken with Enter, NOTES typed (as NOTEX, Backspace, S)"
  echo "for the log directory; the AUTOEXEC.BAT and manual questions answered yes with Enter. Each row"
  echo "counts what the terminal was sent from the key before it up to the installer's next wait for"
  echo "a key; times are from one run."
  echo
  echo "$table"
} > bench/RESULTS-installer.md
cat bench/RESULTS-installer.md
