#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the licence's SPDX line at the head of every source file of the tree (git's files) that
# lacks it: "// SPDX-License-Identifier: MIT" in C and C++ files, "# ..." in CMake files, shell
# scripts and the bash completion (below the #! line of a script). Only adds that one line;
# run it again after merging, it touches no file that has the line already.
#   tools/spdx.sh           adds the line where it is missing
#   tools/spdx.sh --check   only lists the files without it (exit 1 if there are any)
set -euo pipefail
cd "$(dirname "$0")/.."
line='SPDX-License-Identifier: MIT'
missing=0
while IFS= read -r -d '' file; do
  case $file in
  *.cpp | *.h | *.c) comment="// $line" ;;
  CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in | *.sh | .ci/run | docs/jotta.bash-completion)
    comment="# $line" ;;
  *) continue ;;
  esac
  [ -f "$file" ] && ! head -n 2 "$file" | grep -q "$line" || continue
  missing=1
  if [ "${1:-}" = --check ]; then
    echo "$file"
  elif head -n 1 "$file" | grep -q '^#!'; then
    sed -i "1a $comment" "$file"
  else
    sed -i "1i $comment" "$file"
  fi
done < <(git ls-files -z)
if [ "${1:-}" = --check ]; then
  exit "$missing"
fi
