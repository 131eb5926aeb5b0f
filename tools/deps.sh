#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages of tools/packages.txt that are missing.
#   tools/deps.sh build          what building the programs needs (tools/build.sh)
#   tools/deps.sh package        that and what building the Debian package needs
#   tools/deps.sh debian         those and what dpkg-buildpackage needs for debian/
#   tools/deps.sh test           all of those and what the tests need (tools/test.sh)
#   tools/deps.sh --list GROUP   prints the packages of one group, installs nothing
# Without root or sudo it says what is missing and leaves the rest to the build, which fails
# with its own message only when something it really needs is absent.
set -euo pipefail
cd "$(dirname "$0")/.."

group_packages() {  # group
  local found=0
  while read -r name rest; do
    [ "$name" = "$1" ] || continue
    echo "$rest"
    found=1
  done < tools/packages.txt
  ((found)) || { echo "deps.sh: no group '$1' in tools/packages.txt" >&2; exit 2; }
}

if [ "${1:-}" = --list ]; then
  group_packages "${2:?deps.sh --list GROUP}"
  exit 0
fi
case ${1:-} in
  build) read -ra packages <<<"$(group_packages build)" ;;
  package) read -ra packages <<<"$(group_packages build) $(group_packages package)" ;;
  debian) read -ra packages <<<"$(group_packages build) $(group_packages package) $(group_packages debian)" ;;
  test) read -ra packages <<<"$(group_packages build) $(group_packages package) $(group_packages debian) $(group_packages test)" ;;
  *) echo "usage: tools/deps.sh build|package|debian|test|--list GROUP" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null; then
  echo "deps.sh: not a Debian system; the build needs the equivalents of: ${packages[*]}" >&2
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "deps.sh: missing Debian packages, and no sudo to install them: ${missing[*]}" >&2
    echo "deps.sh: as root: apt-get install ${missing[*]}" >&2
    exit 0
  fi
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
