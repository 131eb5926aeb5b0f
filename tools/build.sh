#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the programs into build/ (the distribution disk is build/dist/); no tests.
# tools/test.sh builds the same folder with the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOTTA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
