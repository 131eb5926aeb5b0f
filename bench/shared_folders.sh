#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Logbooks on a shared folder: N writers (2, 8, 32) append to one new log through separate
# FUSE mounts of one folder (bindfs, whose mounts keep their locks apart unless it forwards
# them), each writer a piped session of entries. Checks that every entry is there once and
# whole, with one opening line and one date header, and says what an entry costs; the
# shell's `echo >>` through the same mounts stands beside it. Mounts and unmounts what it
# needs (root and /dev/fuse); says so and stops where they are missing.
# Writes bench/RESULTS-shared.md.
#   bench/shared_folders.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jotta=$(realpath "$build/dist/JOTTA.EXE")
[ -x "$jotta" ] || { echo "no $jotta: build first" >&2; exit 1; }
skip() { echo "shared folders: skipped: $*"; exit 0; }
[ "$(id -u)" = 0 ] || skip "mounting needs root"
[ -c /dev/fuse ] || skip "/dev/fuse is missing"
command -v bindfs >/dev/null || skip "bindfs is not installed (tools/deps.sh installs it)"

work=$(mktemp -d "${TMPDIR:-/tmp}/jotta-bench-shared-XXXXXX")
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/real"
kMounts=4
kEntries=25  # each writer's

mount_all() {  # bindfs options..., or "none": the folder itself, for the local figure
  for ((m = 0; m < kMounts; m++)); do
    if [ "${1:-}" = none ]; then
      ln -sfn "$work/real" "$work/m$m"
      continue
    fi
    mkdir -p "$work/m$m"
    bindfs "$@" "$work/real" "$work/m$m"
    mounts+=("$work/m$m")
  done
}
unmount_all() {
  for m in "${mounts[@]}"; do umount "$m"; done
  mounts=()
  for ((m = 0; m < kMounts; m++)); do rm -f "$work/m$m" 2>/dev/null || true; done
}

# Every writer's entries once and whole, one opening line, one header: "ok", or what is wrong.
check_log() {  # log writers
  awk -v writers="$2" -v entries="$kEntries" '
    { sub(/\r$/, "") }
    /^Opening the new file / { opening++; next }
    /^===== / { headers++; next }
    /^ ?[0-9]+:[0-9][0-9] writer [0-9]+ entry [0-9]+$/ { seen[$3 " " $5]++; lines++; next }
    { other++ }
    END {
      lost = 0; twice = 0
      for (w = 0; w < writers; w++) for (e = 0; e < entries; e++) {
        n = seen[w " " e]
        if (n == 0) lost++
        if (n > 1) twice++
      }
      if (opening == 1 && headers == 1 && lost == 0 && twice == 0 && other == 0) print "ok"
      else printf "%d opening lines, %d headers, %d lost, %d twice, %d broken lines\n", opening, headers, lost, twice, other
    }' "$1"
}

# N logbooks, writer i through mount i mod kMounts; prints "verdict|ms per entry".
# Each round writes into a folder of its own (a log removed beneath the mounts would stay in
# their caches), named by the caller.
run_logbooks() {  # writers folder
  local writers=$1 round=$2 i start end
  mkdir "$work/real/R$round"
  start=$(date +%s%N)
  for ((i = 0; i < writers; i++)); do
    (for ((e = 0; e < kEntries; e++)); do echo "writer $i entry $e"; done; echo) |
      JOTTA_DRIVE_C="$work/m$((i % kMounts))" LOGDIR="C:\\R$round\\" TERM=dumb "$jotta" >"$work/said.$round.$i" &
  done
  wait
  end=$(date +%s%N)
  # The closing empty line of each session is an entry too: counted out here.
  grep -av $'^\r$' "$work/real/R$round/MAIN.LOG" >"$work/checked" || true
  cat "$work/said.$round."* | grep -a '^ERROR' | sort | uniq -c | sed 's/^/    said: /' >&2 || true
  echo "$(check_log "$work/checked" "$writers")|$(awk -v t=$((end - start)) -v n=$((writers * kEntries)) 'BEGIN { printf "%.2f", t / 1e6 / n }')"
}

# The same lines through the shell's `echo >>`.
run_echo() {  # writers folder
  local writers=$1 round=$2 i
  mkdir "$work/real/R$round"
  for ((i = 0; i < writers; i++)); do
    (for ((e = 0; e < kEntries; e++)); do echo " 9:00 writer $i entry $e" >>"$work/m$((i % kMounts))/R$round/MAIN.LOG"; done) 2>/dev/null &
  done
  wait
  { printf 'Opening the new file MAIN.LOG . \r\n===== header =====\r\n'; cat "$work/real/R$round/MAIN.LOG"; } >"$work/checked"
  check_log "$work/checked" "$writers"
}

results=()
kind=0
for mode in "the folder itself|none" "bindfs, locks kept per mount|" "bindfs --enable-lock-forwarding|--multithreaded --enable-lock-forwarding"; do
  title=${mode%%|*}
  options=${mode#*|}
  # shellcheck disable=SC2086
  mount_all $options
  kind=$((kind + 1))
  for writers in 2 8 32; do
    IFS='|' read -r verdict cost < <(run_logbooks "$writers" "L$kind-$writers")
    echoed=$(run_echo "$writers" "E$kind-$writers")
    results+=("| $title | $writers | $verdict | $cost | $echoed |")
    echo "${results[-1]}" >&2
  done
  unmount_all
done

{
  echo "# Logbooks on a shared folder (bench/shared_folders.sh)"
  echo
  echo "Measured on $(date -u +%Y-%m-%d) ($(uname -m), $(nproc) CPUs, $(uname -sr))."
  echo "Writers append to one new log, each a piped session of $kEntries entries, through"
  echo "$kMounts FUSE mounts (bindfs) of one folder on $(df -T "$work" | awk 'NR == 2 { print $2 }'); writer i uses mount i mod $kMounts."
  echo "\"ok\": every entry once and whole, one opening line and one date header. The cost is"
  echo "the wall time of the round over its entries (synced, each under the log's locks)."
  echo "The shell's \`echo >>\` writes the same lines through the same mounts."
  echo
  echo "| Mounts | Writers | Logbook | ms per entry | echo >> |"
  echo "|:---|---:|:---|---:|:---|"
  printf '%s\n' "${results[@]}"
} >bench/RESULTS-shared.md
cat bench/RESULTS-shared.md
