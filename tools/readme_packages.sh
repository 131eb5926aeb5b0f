#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the README's commands for installing the Debian packages by hand from
# tools/packages.txt, the list that tools/deps.sh installs. Each command sits between
#   <!-- packages GROUP ... -->   and   <!-- end of packages -->
#   tools/readme_packages.sh           rewrites README.md
#   tools/readme_packages.sh --check   only says whether README.md is up to date (exit 1: not)
set -euo pipefail
cd "$(dirname "$0")/.."

command_for() {  # group: an indented apt-get line, wrapped before 92 columns
  local line="    sudo apt-get install" word
  for word in $(tools/deps.sh --list "$1"); do
    if ((${#line} + 1 + ${#word} > 90)); then
      echo "$line \\"
      line="       "
    fi
    line+=" $word"
  done
  echo "$line"
}

made_readme() {
  local group="" line
  while IFS= read -r line; do
    if [[ $line =~ ^\<!--\ packages\ ([a-z]+) ]]; then
      echo "$line"
      group=${BASH_REMATCH[1]}
      command_for "$group"
    elif [[ $line == '<!-- end of packages -->' ]]; then
      echo "$line"
      group=""
    elif [ -z "$group" ]; then
      echo "$line"
    fi
  done <README.md
}

made=$(mktemp)
trap 'rm -f "$made"' EXIT
made_readme >"$made"
if [ "${1:-}" = --check ]; then
  if ! cmp -s "$made" README.md; then
    diff README.md "$made" >&2 || true
    echo "README.md's package lists are not those of tools/packages.txt: run tools/readme_packages.sh" >&2
    exit 1
  fi
  exit 0
fi
cp "$made" README.md
