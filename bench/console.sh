#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The console on a real 80x25 pseudo-terminal: bytes of one prompt screen and of one typed
# character, the time from a key to its echo, and the command-line entry (which clears the
# screen as it ends) against /bin/true. Writes bench/RESULTS-console.md.
#   bench/console.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jotta=$(realpath "$build/dist/JOTTA.EXE")
[ -x "$jotta" ] || { echo "no $jotta: build first" >&2; exit 1; }

work=$(mktemp -d /tmp/jotta-bench-console-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/LOG"
c++ -std=c++20 -O2 -Wall -Wextra -Werror -o "$work/console_pty" bench/console_pty.cpp
table=$("$work/console_pty" "$jotta" "$work")

# What the terminal is sent for the clear at the end of a command-line entry, and whether
# terminfo or termios are touched on that path.
JOTTA_DRIVE_C=$work strace -f -qq -e trace=execve,openat,ioctl,write -o "$work/strace.txt" \
  script -q -E never -c "$jotta meeting moved to Friday" /dev/null > /dev/null
pid=$(grep -m1 -F 'execve("'"$jotta" "$work/strace.txt" | cut -d' ' -f1)
grep "^$pid " "$work/strace.txt" > "$work/jotta.txt"
terminfo=$(grep -c 'terminfo' "$work/jotta.txt" || true)
termios=$(grep -cE 'TCSETS' "$work/jotta.txt" || true)
clear=$(grep -E '^[0-9]+ +write\(1,' "$work/jotta.txt" | sed 's/^[0-9]* *//' || true)

{
  echo "# Console benchmark"
  echo
  echo "Measured by bench/console.sh on $(date -u +%Y-%m-%d) ($(uname -m), $(nproc) CPUs), TERM=xterm-256color, UTF-8."
  echo
  echo "$table"
  echo
  echo "The command-line entry's path, traced under script(1): terminfo files opened: $terminfo;"
  echo "terminal mode changes (TCSETS*): $termios; what it writes to the terminal:"
  echo
  echo '    '"$clear"
} > bench/RESULTS-console.md
cat bench/RESULTS-console.md
