#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Logbooks on a shared folder: N writers (2, 8, 32) append to one log, new or existing,
# through separate FUSE mounts of one folder (bindfs, whose mounts keep their locks apart
# unless it forwards them; sshfs through an sshd of this script's own on 127.0.0.1, with its
# own host key, port and configuration), each writer a piped session of entries. Checks that
# every entry is there once and whole, with one opening line and one date header, and says
# what an entry costs; the shell's `echo >>` through the same mounts stands beside it. Mounts
# and unmounts what it needs (root and /dev/fuse); says so and stops where they are missing,
# and says so and leaves sshfs out where sshfs or sshd is missing or the sshd cannot start.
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
sshd_pid=
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null || true
  [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/real"
# The folder the rounds are made in: the one the mounts show, or a FAT volume's own mount.
base=$work/real
loop=
kMounts=4
kEntries=25  # each writer's

# An sshd of its own on 127.0.0.1 for sshfs: its own host key, port and configuration, a key
# of its own for the client. Sets ssh_port, or says why not and leaves it empty.
ssh_port=
start_sshd() {
  command -v sshfs >/dev/null || { echo "shared folders: sshfs left out: sshfs is not installed (tools/deps.sh installs it)" >&2; return; }
  [ -x /usr/sbin/sshd ] || { echo "shared folders: sshfs left out: sshd is not installed (openssh-server)" >&2; return; }
  local dir=$work/ssh port
  mkdir -p "$dir" /run/sshd
  chmod 700 "$dir"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/client_key"
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  port=$((20000 + RANDOM % 20000))
  cat >"$dir/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $port
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
Subsystem sftp internal-sftp
CONFIG
  /usr/sbin/sshd -D -e -f "$dir/sshd_config" 2>"$dir/sshd.log" &
  sshd_pid=$!
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    if ssh -q -p "$port" -i "$dir/client_key" -o BatchMode=yes -o StrictHostKeyChecking=no \
      -o UserKnownHostsFile=/dev/null "$(id -un)@127.0.0.1" true 2>/dev/null; then
      ssh_port=$port
      return
    fi
    kill -0 "$sshd_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "shared folders: sshfs left out: the sshd of its own did not start ($(tail -1 "$dir/sshd.log"))" >&2
}

mount_all() {  # bindfs options..., "sshfs" options..., or "none": the folder itself
  for ((m = 0; m < kMounts; m++)); do
    if [ "${1:-}" = none ]; then
      ln -sfn "$work/real" "$work/m$m"
      continue
    fi
    mkdir -p "$work/m$m"
    if [ "${1:-}" = sshfs ]; then
      sshfs -p "$ssh_port" -o IdentityFile="$work/ssh/client_key",BatchMode=yes,StrictHostKeyChecking=no \
        -o UserKnownHostsFile=/dev/null "${@:2}" "$(id -un)@127.0.0.1:$work/real" "$work/m$m"
    else
      bindfs "$@" "$work/real" "$work/m$m"
    fi
    mounts+=("$work/m$m")
  done
}
unmount_all() {
  for m in "${mounts[@]}"; do umount "$m"; done
  mounts=()
  for ((m = 0; m < kMounts; m++)); do rmdir "$work/m$m" 2>/dev/null || rm -f "$work/m$m" 2>/dev/null || true; done
  [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null || true
  loop=
  base=$work/real
}

# A FAT or exFAT volume, one mount of it that every writer uses (the ways to a FAT stick on
# one machine): the kernel's vfat, fusefat, exfat-fuse. Says why and gives 1 where it cannot.
mount_volume() {  # vfat|fusefat|exfat
  local image=$work/volume.img dir=$work/volume
  rm -f "$image"
  mkdir -p "$dir"
  truncate -s 64M "$image"
  case $1 in
    vfat)
      mkfs.vfat "$image" >/dev/null 2>&1 && mount -o loop "$image" "$dir" 2>/dev/null || { echo "no kernel vfat mount here" >&2; return 1; } ;;
    fusefat)
      mkfs.vfat "$image" >/dev/null 2>&1 && fusefat -o rw+ "$image" "$dir" 2>/dev/null || { echo "no fusefat here" >&2; return 1; } ;;
    exfat)
      mkfs.exfat "$image" >/dev/null 2>&1 && loop=$(losetup -f --show "$image" 2>/dev/null) &&
        mount.exfat-fuse "$loop" "$dir" >/dev/null 2>&1 || { echo "no exfat-fuse mount here" >&2; return 1; } ;;
  esac
  mounts+=("$dir")
  base=$dir
  for ((m = 0; m < kMounts; m++)); do ln -sfn "$dir" "$work/m$m"; done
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
run_logbooks() {  # writers folder new|existing
  local writers=$1 round=$2 i start end
  mkdir "$base/R$round"
  # An existing log: its opening line and today's header there already.
  if [ "$3" = existing ]; then
    printf 'Opening the new file MAIN.LOG . \r\n===== %2d/%2d/%s %s=====\r\n' "$(date +%-m)" "$(date +%-d)" "$(date +%Y)" \
      "$(date +'%I:%M %p')" >"$base/R$round/MAIN.LOG"
  fi
  start=$(date +%s%N)
  for ((i = 0; i < writers; i++)); do
    (for ((e = 0; e < kEntries; e++)); do echo "writer $i entry $e"; done; echo) |
      JOTTA_DRIVE_C="$work/m$((i % kMounts))" LOGDIR="C:\\R$round\\" TERM=dumb "$jotta" >"$work/said.$round.$i" &
  done
  wait
  end=$(date +%s%N)
  # The closing empty line of each session is an entry too: counted out here.
  grep -av $'^\r$' "$base/R$round/MAIN.LOG" >"$work/checked" || true
  cat "$work/said.$round."* | grep -a '^ERROR' | sort | uniq -c | sed 's/^/    said: /' >&2 || true
  echo "$(check_log "$work/checked" "$writers")|$(awk -v t=$((end - start)) -v n=$((writers * kEntries)) 'BEGIN { printf "%.2f", t / 1e6 / n }')"
}

# The same lines through the shell's `echo >>`.
run_echo() {  # writers folder
  local writers=$1 round=$2 i
  mkdir "$base/R$round"
  for ((i = 0; i < writers; i++)); do
    (for ((e = 0; e < kEntries; e++)); do echo " 9:00 writer $i entry $e" >>"$work/m$((i % kMounts))/R$round/MAIN.LOG"; done) 2>/dev/null &
  done
  wait
  { printf 'Opening the new file MAIN.LOG . \r\n===== header =====\r\n'; cat "$base/R$round/MAIN.LOG"; } >"$work/checked"
  check_log "$work/checked" "$writers"
}

start_sshd
volumes=("FAT through the kernel (vfat)|vfat" "FAT through fusefat|fusefat" "exFAT through exfat-fuse|exfat")
modes=("the folder itself|none" "bindfs, locks kept per mount|" "bindfs --enable-lock-forwarding|--multithreaded --enable-lock-forwarding")
[ -z "$ssh_port" ] || modes+=("sshfs to 127.0.0.1|sshfs")
results=()
kind=0
for volume in "${volumes[@]}"; do modes+=("${volume%%|*}|volume:${volume#*|}"); done
for mode in "${modes[@]}"; do
  title=${mode%%|*}
  options=${mode#*|}
  title_way=
  if [[ $options == volume:* ]]; then
    title_way=${options#volume:}
    options=volume
  fi
  if [ "$options" = volume ]; then
    mount_volume "$title_way" || { results+=("| $title | - | - | not measured: no such mount here | - | - |"); continue; }
  else
    # shellcheck disable=SC2086
    mount_all $options
  fi
  kind=$((kind + 1))
  # fusefat fails plain programs' appends (the shell's `echo >>` too) and loses lines of two
  # writers at once: one writer, then two.
  writer_counts=(2 8 32)
  [ "$title_way" != fusefat ] || writer_counts=(1 2)
  for log in new existing; do
    for writers in "${writer_counts[@]}"; do
      IFS='|' read -r verdict cost < <(run_logbooks "$writers" "L$kind${log:0:1}$writers" "$log")
      echoed=-
      [ "$log" = existing ] || echoed=$(run_echo "$writers" "E$kind-$writers")
      results+=("| $title | $log | $writers | $verdict | $cost | $echoed |")
      echo "${results[-1]}" >&2
    done
  done
  unmount_all
done

{
  echo "# Logbooks on a shared folder (bench/shared_folders.sh)"
  echo
  echo "Measured on $(date -u +%Y-%m-%d) ($(uname -m), $(nproc) CPUs, $(uname -sr))."
  echo "Writers append to one log, new or existing (its opening line and today's header there),"
  echo "each a piped session of $kEntries entries, through $kMounts FUSE mounts (bindfs; sshfs to an sshd"
  echo "on 127.0.0.1) of one folder on $(df -T "$work" | awk 'NR == 2 { print $2 }'); writer i uses mount i mod $kMounts. On a FAT or"
  echo "exFAT volume (a 64 MiB image) every writer goes through its one mount."
  echo "\"ok\": every entry once and whole, one opening line and one date header. The cost is"
  echo "the wall time of the round over its entries (synced, each under the log's locks)."
  echo "The shell's \`echo >>\` writes the same lines through the same mounts."
  echo
  if [ -z "$ssh_port" ]; then
    echo "sshfs was left out: sshfs or sshd is missing here, or the sshd did not start."
    echo
  fi
  echo "| Mounts | Log | Writers | Logbook | ms per entry | echo >> |"
  echo "|:---|:---|---:|:---|---:|:---|"
  printf '%s\n' "${results[@]}"
} >bench/RESULTS-shared.md
cat bench/RESULTS-shared.md
