#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang 16 (address and undefined-behaviour sanitizers) into
# build-fuzz/ and runs each one over its seed corpus in tests/fuzz/corpus/<target>/, for a
# bounded number of runs and at most a bounded time, whichever ends first (on a slow or busy
# machine, the time). Inputs it finds go to a scratch folder, never into the committed
# corpus; an input that breaks a target is kept in build-fuzz/artifacts/.
#   JOTTA_FUZZ_RUNS     runs per target (default 20000)
#   JOTTA_FUZZ_SECONDS  seconds per target at most (default 60)
#   JOTTA_FUZZ_SEED   libFuzzer's seed (default 1, so that a run can be repeated; 0: random)
#   tools/fuzz.sh [target...]   only these targets (default: every one in
#                               tests/fuzz/targets.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD  # the targets may change their working directory: every path given them is absolute
runs=${JOTTA_FUZZ_RUNS:-20000}
seconds=${JOTTA_FUZZ_SECONDS:-60}
seed=${JOTTA_FUZZ_SEED:-1}
targets=("$@")
((${#targets[@]})) || mapfile -t targets <tests/fuzz/targets.txt

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DJOTTA_SANITIZE=address,undefined \
  -DJOTTA_TESTS=OFF -DJOTTA_WERROR=ON -DJOTTA_FUZZ=ON >/dev/null
if ! cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >build-fuzz/build.log 2>&1; then
  tail -n 60 build-fuzz/build.log
  exit 1
fi

mkdir -p build-fuzz/artifacts
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  log=$root/build-fuzz/fuzz_$target.log
  if "$root"/build-fuzz/tests/fuzz/fuzz_"$target" -runs="$runs" -max_total_time="$seconds" -seed="$seed" \
      -max_len=4096 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$root"/build-fuzz/artifacts/"$target"- \
      "$scratch/$target" "$root"/tests/fuzz/corpus/"$target" >"$log" 2>&1; then
    # libFuzzer's closing line: "Done N runs in S second(s)".
    done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)
    echo "fuzz $target: ${done_line#Done }, no failure"
  else
    echo "fuzz $target: FAILED (log: $log)"
    tail -n 40 "$log"
    failed=1
  fi
done
exit "$failed"
