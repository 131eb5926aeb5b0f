#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the address and undefined-behaviour
# sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DJOTTA_SANITIZE=address,undefined >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ctest --output-on-failure -j"$jobs")
# Short fuzz runs of the input decoders, the path mapping and the command parser.
tools/fuzz.sh
