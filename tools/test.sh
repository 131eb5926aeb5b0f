#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test: the normal build (GCC), the address and undefined-behaviour
# sanitizer build, a Release build with clang 16, then short fuzz runs of the input decoders,
# the path mapping and the command parser; GCC's Release build is compiled too, for the
# warnings its optimiser alone gives. Every warning is an error in these builds. Last, a copy
# of the tree in a folder whose path holds a blank and a quote is built with Debian's default
# clang (14), and its end-to-end tests run there.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
jobs=$(nproc)

# libfaketime names its shared clock state after the process (/dev/shm/faketime_shm_PID and
# sem.faketime_sem_PID) and refuses to start a program when that name is taken. A program
# killed under test leaves its pair behind, and a later process given the same PID would
# fail at once: remove the pairs whose process is gone.
clear_stale_faketime_state() {
  local entry pid
  for entry in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
    [[ -e $entry ]] || continue
    pid=${entry##*_}
    [[ $pid =~ ^[0-9]+$ && ! -d /proc/$pid ]] && rm -f -- "$entry"
  done
  return 0
}
clear_stale_faketime_state

sources=.       # the tree that build_tree builds
selection=()    # ctest's choice of tests for run_tests (all of them when empty)

build_tree() {  # build folder, cmake options...
  local folder=$1
  shift
  cmake -S "$sources" -B "$folder" -DJOTTA_TESTS=ON -DJOTTA_WERROR=ON "$@" >/dev/null
  cmake --build "$folder" -j"$jobs"
}

logs=()
run_tests() {  # build folder, cmake options...
  build_tree "$@"
  clear_stale_faketime_state
  (cd "$1" && ctest --output-on-failure -j"$jobs" "${selection[@]}") | tee "$1/ctest.log"
  logs+=("$1/ctest.log")
}

run_tests build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests build-sanitize -DCMAKE_BUILD_TYPE=Debug -DJOTTA_SANITIZE=address,undefined
run_tests build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-16
build_tree build-release -DCMAKE_BUILD_TYPE=Release
mkdir -p build-fuzz
tools/fuzz.sh | tee build-fuzz/fuzz-summary.log

# The tree as it stands (its build folders left out) where every path holds a blank and a
# quote, so that each shell line a test builds has to quote its words; CMake itself takes no
# double quote in a path.
odd=$(mktemp -d /tmp/jotta-path-XXXXXX)
trap 'rm -rf "$odd"' EXIT
mkdir -p "$odd/a b'c/src"
find . -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name .git -exec cp -a {} "$odd/a b'c/src/" \;
sources="$odd/a b'c/src" selection=(-L e2e)
run_tests "$odd/a b'c/build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++
cp "$odd/a b'c/build/ctest.log" build-clang/ctest-odd-path.log
logs[-1]=build-clang/ctest-odd-path.log
sources=. selection=()

# One closing line for the test runs and the fuzz targets.
passed=$(sed -nE 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/p' \
  "${logs[@]}" | awk '{ total += $1 } END { print total + 0 }')
fuzzed=$(grep -c 'no failure' build-fuzz/fuzz-summary.log || true)
echo "tests: $((passed + fuzzed)) passed, 0 failed"
