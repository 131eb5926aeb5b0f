#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test: the normal build (GCC), the address and undefined-behaviour
# sanitizer build, a Release build with clang 16, then short fuzz runs of the input decoders,
# the path mapping and the command parser; GCC's Release build is compiled too, for the
# warnings its optimiser alone gives. Every warning is an error in these builds. Last, a copy
# of the tree in a folder whose path holds a blank and a quote is built with Debian's default
# clang (14), and its end-to-end tests run there.
#
# The stages run side by side: the builds in three lanes that share one budget of compile
# jobs (a make jobserver with a slot a core, so that the machine is kept busy but is given
# about as many compilers as it has cores, never three times as many), each stage's tests as
# soon as its tree is built, beside the builds still going (which run under nice, so that a
# program under test is not kept waiting for a compiler). Each stage writes everything to its
# own log (build-logs/STAGE.log); the logs are shown whole, in the order above, as the stages
# end; a stage that failed ends the run there, its log the last one shown, and stops the rest.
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

logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"

# The jobserver: a FIFO holding one token a compile job beyond the one every make may run
# of its own. This shell holds it open on descriptor 3 for the whole run; the builds get it
# there with MAKEFLAGS, everything else runs with descriptor 3 closed.
mkfifo "$logs/jobserver"
exec 3<>"$logs/jobserver"
printf '%*s' "$((jobs - 1))" '' | tr ' ' + >&3
with_jobserver() {  # command...: the command, its builds clients of the jobserver
  MAKEFLAGS="-j$jobs --jobserver-auth=3,3" "$@" 3<>"$logs/jobserver"
}

# A step of a stage: the command in a subshell of its own (where set -e holds), its output
# added to the stage's log; its exit status. A stage's last step writes that status to
# build-logs/STAGE.status.
step() {  # stage, command...
  local stage=$1 status=0
  shift
  ("$@") >>"$logs/$stage.log" 2>&1 </dev/null 3>&- &
  wait $! || status=$?
  return "$status"
}
ended() { echo "$2" >"$logs/$1.status"; }  # stage, exit status

sources=.       # the tree that build_tree builds
selection=()    # ctest's choice of tests for run_tests (all of them when empty)

build_tree() {  # build folder, cmake options...
  local folder=$1
  shift
  cmake -S "$sources" -B "$folder" -DJOTTA_TESTS=ON -DJOTTA_WERROR=ON "$@" >/dev/null
  with_jobserver nice -n 10 cmake --build "$folder"
}

run_tests() {  # build folder
  clear_stale_faketime_state
  (cd "$1" && ctest --output-on-failure -j"$jobs" "${selection[@]}") | tee "$1/ctest.log"
}

# The stage's tree built in the lane; then its tests, beside the lane's next builds.
build_then_test() {  # stage, build folder, cmake options...
  local stage=$1 folder=$2
  shift
  if step "$stage" build_tree "$@"; then
    { status=0; step "$stage" run_tests "$folder" || status=$?; ended "$stage" "$status"; } &
  else
    ended "$stage" $?
  fi
}
build_only() {  # stage, build folder, cmake options...
  local stage=$1 status=0
  shift
  step "$stage" build_tree "$@" || status=$?
  ended "$stage" "$status"
}

# The tree as it stands (its build folders left out) where every path holds a blank and a
# quote, so that each shell line a test builds has to quote its words; CMake itself takes no
# double quote in a path.
odd=$(mktemp -d /tmp/jotta-path-XXXXXX)
finish() {  # what still runs of the stages ends (each lane a process group of its own)
  local lane
  for lane in $(jobs -rp); do kill -- "-$lane" 2>/dev/null || true; done
  rm -rf "$odd"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p "$odd/a b'c/src"
find . -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name .git -exec cp -a {} "$odd/a b'c/src/" \;

# The lanes' order: the trees whose tests take longest are built first (those with the
# package checks, which run one after another), GCC's Release build, which runs no tests, last.
lane_gcc() {
  build_then_test gcc build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  build_then_test sanitize build-sanitize -DCMAKE_BUILD_TYPE=Debug -DJOTTA_SANITIZE=address,undefined
  wait
}
lane_clang() {
  sources="$odd/a b'c/src" selection=(-L e2e)
  build_then_test odd "$odd/a b'c/build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++
  # dpkg-buildpackage builds the package from the sources with Debian's compiler, whichever
  # tree runs the check: the GCC stage runs it, this one would only repeat it.
  sources=. selection=(-E '^package\.debian$')
  build_then_test clang build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-16
  selection=()
  build_only release build-release -DCMAKE_BUILD_TYPE=Release
  wait
}
lane_fuzz() {
  local status=0
  mkdir -p build-fuzz
  step fuzz with_jobserver tools/fuzz.sh || status=$?
  grep '^fuzz ' "$logs/fuzz.log" >build-fuzz/fuzz-summary.log || true
  ended fuzz "$status"
}
set -m
for lane in lane_gcc lane_clang lane_fuzz; do
  "$lane" &
done
set +m

# Each stage's log in turn, once it has ended.
for stage in gcc sanitize clang release fuzz odd; do
  until [[ -e $logs/$stage.status ]]; do
    [[ -n $(jobs -rp) || -e $logs/$stage.status ]] ||
      { echo "test.sh: the $stage stage ended without a status" >&2; exit 1; }
    sleep 0.5
  done
  cat "$logs/$stage.log"
  status=$(<"$logs/$stage.status")
  if ((status)); then
    echo "test.sh: the $stage stage failed (exit status $status; its log: $logs/$stage.log)" >&2
    exit "$status"
  fi
done
cp "$odd/a b'c/build/ctest.log" build-clang/ctest-odd-path.log

# One closing line for the test runs and the fuzz targets.
passed=$(sed -nE 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/p' \
  build/ctest.log build-sanitize/ctest.log build-clang/ctest.log build-clang/ctest-odd-path.log |
  awk '{ total += $1 } END { print total + 0 }')
fuzzed=$(grep -c 'no failure' build-fuzz/fuzz-summary.log || true)
echo "tests: $((passed + fuzzed)) passed, 0 failed"
