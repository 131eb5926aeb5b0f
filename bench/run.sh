#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark of bench/ against a built tree.
#   bench/run.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")"
for bench in *.sh; do
  [ "$bench" = run.sh ] && continue
  echo "== $bench"
  "./$bench" "$@"
done
