#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang 16 (address and undefined-behaviour sanitizers) into
# build-fuzz/ and runs each one over its seed corpus in tests/fuzz/corpus/<target>/, for a
# bounded number of runs and at most a bounded time, whichever ends first (on a slow or busy
# machine, the time), the targets side by side. Inputs it finds go to a scratch folder, never
# into the committed corpus; an input that breaks a target is kept in build-fuzz/artifacts/.
#   JOTTA_FUZZ_RUNS     runs per target (default 20000)
#   JOTTA_FUZZ_SECONDS  seconds per target at most (default 120)
#   JOTTA_FUZZ_SEED   libFuzzer's seed (default 1, so that a run can be repeated; 0: random)
#   tools/fuzz.sh [target...]   only these targets (default: every one in
#                               tests/fuzz/targets.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD  # the targets may change their working directory: every path given them is absolute
runs=${JOTTA_FUZZ_RUNS:-20000}
seconds=${JOTTA_FUZZ_SECONDS:-120}
seed=${JOTTA_FUZZ_SEED:-1}
targets=("$@")
((${#targets[@]})) || mapfile -t targets <tests/fuzz/targets.txt

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DJOTTA_SANITIZE=address,undefined \
  -DJOTTA_TESTS=OFF -DJOTTA_WERROR=ON -DJOTTA_FUZZ=ON >/dev/null
# The build under nice (beside it, tools/test.sh runs tests), with its own jobs or, given a
# make jobserver in MAKEFLAGS (as tools/test.sh gives), with the jobserver's.
parallel=(-j"$(nproc)")
[[ ${MAKEFLAGS:-} == *--jobserver-auth=* ]] && parallel=()
if ! nice -n 10 cmake --build build-fuzz "${parallel[@]}" --target "${targets[@]/#/fuzz_}" >build-fuzz/build.log 2>&1; then
  tail -n 60 build-fuzz/build.log
  exit 1
fi

mkdir -p build-fuzz/artifacts
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# One target's run; its line of the summary in the scratch folder (TARGET.line), its exit
# status beside it (TARGET.status).
fuzz() {  # target
  local target=$1 log=$root/build-fuzz/fuzz_$1.log status=0 done_line
  mkdir -p "$scratch/$target"
  "$root"/build-fuzz/tests/fuzz/fuzz_"$target" -runs="$runs" -max_total_time="$seconds" -seed="$seed" \
    -max_len=4096 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$root"/build-fuzz/artifacts/"$target"- \
    "$scratch/$target" "$root"/tests/fuzz/corpus/"$target" >"$log" 2>&1 </dev/null || status=$?
  if ((status == 0)); then
    # libFuzzer's closing line: "Done N runs in S second(s)".
    done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)
    echo "fuzz $target: ${done_line#Done }, no failure"
  else
    echo "fuzz $target: FAILED (log: $log)"
    tail -n 40 "$log"
  fi >"$scratch/$target.line"
  echo "$status" >"$scratch/$target.status"
}
# The targets side by side, as many at once as there are cores, each on one (so that each
# gets the time it would have alone); their lines in the order of the list.
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || true; done
  fuzz "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
  cat "$scratch/$target.line"
  [ "$(cat "$scratch/$target.status")" = 0 ] || failed=1
done
exit "$failed"
