#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (missing ones only).
set -euo pipefail
packages=(cmake g++ make libgtest-dev libncurses-dev tmux faketime hyperfine clang libclang-rt-14-dev clang-16 libclang-rt-16-dev valgrind strace less)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
