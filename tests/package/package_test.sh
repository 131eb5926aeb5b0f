#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The host installation as a user meets it: cmake --install into a fresh prefix and the
# uninstall, the Debian package built by cpack (lintian, its Depends, the same bytes from two
# builds), the man pages, the bash completion, and the README's package lists.
#   package_test.sh install|uninstall|deb|lintian|refuses_without_shlibdeps|reproducible|man_pages|
#                   completion|readme_packages BUILD_DIR SOURCE_DIR
# install, uninstall and deb read the layout from JOTTA_BINDIR, JOTTA_MANDIR, JOTTA_DOCDIR,
# JOTTA_COMPLETIONDIR, JOTTA_LINTIANDIR and JOTTA_DOSDIR (relative to the prefix), and
# libfaketime from JOTTA_LIBFAKETIME.
set -euo pipefail
what=$1
build=$(realpath "$2")
source=$(realpath "$3")
scratch=$(mktemp -d /tmp/jotta-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Every file and link the installation holds, relative to its prefix; with "deb", the
# package's own files too.
expected_files() {
  {
    printf '%s\n' \
      "$JOTTA_BINDIR/jl" "$JOTTA_BINDIR/jotta" "$JOTTA_BINDIR/jotta-view" \
      "$JOTTA_MANDIR/man1/jl.1.gz" "$JOTTA_MANDIR/man1/jotta.1.gz" "$JOTTA_MANDIR/man1/jotta-view.1.gz" \
      "$JOTTA_COMPLETIONDIR/jl" "$JOTTA_COMPLETIONDIR/jotta" "$JOTTA_COMPLETIONDIR/jotta-view" \
      "$JOTTA_DOCDIR/JOTTA.DOC" "$JOTTA_DOCDIR/README.md" "$JOTTA_DOCDIR/changelog.gz" "$JOTTA_DOCDIR/copyright" \
      "$JOTTA_DOSDIR/INSTALL.EXE" "$JOTTA_DOSDIR/JOTTA.EXE" "$JOTTA_DOSDIR/VIEW.EXE" \
      "$JOTTA_DOSDIR/JOTTA.DOC" "$JOTTA_DOSDIR/DOS/COMMAND.COM"
    if [ "${1:-}" = deb ]; then
      printf '%s\n' "$JOTTA_DOCDIR/changelog.Debian.gz" "$JOTTA_LINTIANDIR/jotta"
    fi
  } | sort
}

# The Debian package built by cpack into the folder $1; its path.
build_package() {
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$1" >"$1.log" 2>&1 || { cat "$1.log" >&2; fail "cpack"; }
  local debs=("$1"/*.deb)
  [ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages"
  echo "${debs[0]}"
}

expect_same() {  # what, expected, actual
  [ "$2" = "$3" ] || fail "$1"$'\n'"$(diff <(echo "$2") <(echo "$3") || true)"
}

# The programs found on PATH, with a fresh home, the clock pinned: an entry in MAIN.LOG, a
# switch through the short name, the version line, and the viewer's answer to a missing log.
expect_entries_recorded() {  # home, bin folder
  local home=$1 bin=$2 version missing
  mkdir -p "$home/LOG"
  run() {
    env -i HOME="$home" PATH="$bin:/usr/bin:/bin" TZ=UTC LD_PRELOAD="$JOTTA_LIBFAKETIME" \
      FAKETIME='2026-12-22 09:05:00' "$@" </dev/null
  }
  run jotta meeting moved to Friday >/dev/null || fail "jotta ended with $?"
  run jl ';work' called Bob >/dev/null || fail "jl ended with $?"
  version=$(run jotta VERS) || fail "jotta VERS ended with $?"
  # Under its host name the viewer says it on standard error, with the host path, and ends with 1.
  local status=0
  missing=$(run jotta-view 'C:\LOG\NOTES' 2>&1 >/dev/null) || status=$?
  [ "$status" = 1 ] || fail "jotta-view ended with $status"
  [ "$missing" = "jotta-view: cannot open $home/LOG/NOTES: No such file or directory" ] || fail "jotta-view printed: $missing"
  expect_same "the log MAIN.LOG" \
    "$(printf 'Opening the new file MAIN.LOG . \r\n===== 12/22/2026 09:05 AM=====\r\n 9:05 meeting moved to Friday\r\n.')" \
    "$(cat "$home/LOG/MAIN.LOG"; echo .)"
  expect_same "the log WORK" \
    "$(printf 'Opening the new file work . \r\n===== 12/22/2026 09:05 AM=====\r\n 9:05 called Bob\r\n.')" \
    "$(cat "$home/LOG/WORK"; echo .)"
  [[ $version == *"Version 2.0"*'C:\LOG\MAIN.LOG'* ]] || fail "VERS printed: $version"
  # Started by these names, the programs know themselves by them (links, not wrappers that
  # start them under another name): the host's answers to --help and --version, and a log
  # that cannot be opened said on standard error with exit code 1.
  local usage status=0 message
  usage=$(run jl --help | head -n1) || fail "jl --help ended with $?"
  [ "$usage" = 'Usage: jl [WORD]...' ] || fail "jl --help printed: $usage"
  usage=$(run jotta -h | head -n1) || fail "jotta -h ended with $?"
  [ "$usage" = 'Usage: jotta [WORD]...' ] || fail "jotta -h printed: $usage"
  version=$(run jl --version) || fail "jl --version ended with $?"
  [ "$version" = 'jotta 2.0' ] || fail "jl --version printed: $version"
  message=$(run env LOGDIR="$home/NOPE/" jl an entry 2>&1 >/dev/null) || status=$?
  [ "$status" = 1 ] || fail "jl on a missing folder ended with $status"
  [ "$message" = "jl: cannot open $home/NOPE/MAIN.LOG: No such file or directory (the log folder is missing: mkdir -p $home/NOPE)" ] ||
    fail "jl on a missing folder said: $message"
}

has_symbols() { readelf -S --wide "$1" | grep -q '\.symtab'; }

case $what in
install)
  home=$scratch/home
  prefix=$home/.local
  cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "cmake --install"; }
  expect_same "the installed files" "$(expected_files)" "$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)"
  [ "$(readlink "$prefix/$JOTTA_BINDIR/jl")" = jotta ] || fail "jl is not a link to jotta"
  [ "$(readlink "$prefix/$JOTTA_MANDIR/man1/jl.1.gz")" = jotta.1.gz ] || fail "jl.1.gz is not a link to jotta.1.gz"
  for page in jotta jotta-view; do
    cmp -s "$source/docs/$page.1" <(gzip -dc "$prefix/$JOTTA_MANDIR/man1/$page.1.gz") || fail "$page.1.gz is not $page.1"
  done
  cmp -s "$source/docs/jotta.bash-completion" "$prefix/$JOTTA_COMPLETIONDIR/jotta" || fail "the completion differs"
  for name in jl jotta-view; do
    [ "$(readlink "$prefix/$JOTTA_COMPLETIONDIR/$name")" = jotta ] || fail "the completion for $name is not a link"
  done
  for program in "$JOTTA_BINDIR/jotta" "$JOTTA_BINDIR/jotta-view" "$JOTTA_DOSDIR/INSTALL.EXE" \
      "$JOTTA_DOSDIR/JOTTA.EXE" "$JOTTA_DOSDIR/VIEW.EXE" "$JOTTA_DOSDIR/DOS/COMMAND.COM"; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
    ! has_symbols "$prefix/$program" || fail "$program is installed with its symbols"
  done
  has_symbols "$build/dist/JOTTA.EXE" || fail "the build's JOTTA.EXE lost its symbols"
  cmp -s "$source/docs/JOTTA.DOC" "$prefix/$JOTTA_DOSDIR/JOTTA.DOC" || fail "the DOS package's JOTTA.DOC differs"
  # man finds the pages where the prefix's man folder is on its path.
  for page in jotta jl jotta-view; do
    MANPATH=$prefix/$JOTTA_MANDIR man -w "$page" >/dev/null || fail "man does not find $page"
  done
  expect_entries_recorded "$home" "$prefix/$JOTTA_BINDIR"
  ;;
uninstall)
  # Into a prefix below a folder that already holds something: the uninstall takes away
  # what the installation put there, its folders included, and leaves the rest. A package
  # built in between changes nothing of that.
  prefix=$scratch/home/.local
  mkdir -p "$prefix/share/keep"
  cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "cmake --install"; }
  build_package "$scratch/out" >/dev/null
  cmake --build "$build" --target uninstall >"$scratch/uninstall.log" 2>&1 ||
    { cat "$scratch/uninstall.log"; fail "the uninstall target"; }
  expect_same "what the uninstall left" "share"$'\n'"share/keep" "$(cd "$prefix" && find . -mindepth 1 | sed 's|^\./||' | sort)"
  [ ! -e "$build/install_manifest.txt" ] || fail "the manifest is still there"
  ! cmake --build "$build" --target uninstall >"$scratch/again.log" 2>&1 || fail "a second uninstall found something to do"
  grep -q "Nothing to uninstall" "$scratch/again.log" || fail "a second uninstall said: $(cat "$scratch/again.log")"
  ;;
deb)
  deb=$(build_package "$scratch/out")
  arch=$(dpkg --print-architecture)
  [ "$(basename "$deb")" = "jotta_2.0-1_$arch.deb" ] || fail "package file $(basename "$deb")"
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = jotta ] || fail "Package: $(field Package)"
  [ "$(field Version)" = 2.0-1 ] || fail "Version: $(field Version)"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
  [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
  # The C library and terminfo, found by dpkg-shlibdeps, and nothing else.
  [[ $(field Depends) =~ ^libc6\ \(\>=\ [0-9.]+\),\ libtinfo6\ \(\>=\ [0-9.]+\)$ ]] || fail "Depends: $(field Depends)"
  [ "$(field Section)" = utils ] || fail "Section: $(field Section)"
  description=$(field Description)
  [ "$(head -n1 <<<"$description")" = "terminal logbook of time-stamped one-line entries" ] ||
    fail "Description: $description"
  [ "$(wc -l <<<"$description")" -ge 5 ] || fail "no long description: $description"
  (($(wc -L <<<"$description") <= 80)) || fail "Description lines longer than 80 characters"
  # Contents: the same files as cmake --install, under /usr, owned by root, programs 0755.
  listing=$(dpkg-deb -c "$deb")
  expect_same "the package's files" "$(expected_files deb | sed 's|^|./usr/|')" \
    "$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)"
  awk '{ print $2 }' <<<"$listing" | grep -vqx root/root && fail "files not owned by root: $listing"
  for program in "$JOTTA_BINDIR/jotta" "$JOTTA_BINDIR/jotta-view" "$JOTTA_DOSDIR/INSTALL.EXE"; do
    grep -qE "^-rwxr-xr-x root/root .* \./usr/$program$" <<<"$listing" || fail "$program: $listing"
  done
  dpkg-deb -x "$deb" "$scratch/root"
  expect_entries_recorded "$scratch/home" "$scratch/root/usr/$JOTTA_BINDIR"
  ;;
lintian)
  deb=$(build_package "$scratch/out")
  # Every tag at error or warning level fails, shown with the rest.
  lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1 ||
    fail "lintian on $(basename "$deb"): $(grep -v 'running with root privileges' "$scratch/lintian.log")"
  grep -v 'running with root privileges' "$scratch/lintian.log" || true
  ;;
refuses_without_shlibdeps)
  # With dpkg-shlibdeps out of reach (an empty file over it, in a mount namespace of its
  # own), cpack stops instead of building a package without Depends.
  unshare -m true 2>/dev/null || { echo "no mount namespace here (unshare -m): skipped"; exit 77; }
  : >"$scratch/empty"
  if unshare -m sh -c 'mount --bind "$1" "$(command -v dpkg-shlibdeps)" && exec "$2" --config "$3" -G DEB -B "$4"' \
      sh "$scratch/empty" "$(command -v cpack)" "$build/CPackConfig.cmake" "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    fail "cpack built a package without dpkg-shlibdeps: $(cat "$scratch/cpack.log")"
  fi
  grep -q "needs dpkg-shlibdeps" "$scratch/cpack.log" || fail "cpack said: $(cat "$scratch/cpack.log")"
  ! ls "$scratch"/out/*.deb >/dev/null 2>&1 || fail "a package was left in $scratch/out"
  ;;
reproducible)
  first=$(build_package "$scratch/first")
  # Time itself must pass here, no state to wait for: the second build falls in a later
  # second, so that a build time that leaked into the package would make the two differ.
  sleep 1
  second=$(build_package "$scratch/second")
  cmp "$first" "$second" || fail "two builds of the package differ"
  ;;
man_pages)
  for page in "$source"/docs/*.1; do
    warnings=$(groff -ww -z -man "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff on $page: $warnings"
    shown=$(MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err" | col -b)
    [ ! -s "$scratch/man.err" ] || fail "man on $page: $(cat "$scratch/man.err")"
    for heading in NAME SYNOPSIS DESCRIPTION ENVIRONMENT 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
      grep -qx "$heading" <<<"$shown" || fail "$page shows no $heading"
    done
    (($(wc -L <<<"$shown") <= 80)) || fail "$page shows lines wider than 80 columns"
  done
  ;;
completion)
  # The logs of a log directory after : or ; (a drive's folder found without regard to case,
  # or a host path), what is typed kept; for the viewer, those logs and the files.
  drive=$scratch/drive
  mkdir -p "$drive/Log/folder" "$drive/here"
  touch "$drive/Log/MAIN.LOG" "$drive/Log/WORK" "$drive/Log/WORKOUT.LOG" "$drive/Log/.hidden" "$drive/here/notes.txt"
  # bash with the completion, the words given and the variables of the case; what it offers.
  offered() {  # variables (NAME=value, blank-separated), function, words...
    local variables function=$2
    read -ra variables <<<"$1"
    shift 2
    (cd "$drive/here" && env -i HOME="$drive" PATH=/usr/bin:/bin "${variables[@]}" bash --norc --noprofile -c \
      'source "$0"; COMP_WORDS=("${@:2}"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "$1"; echo "${COMPREPLY[*]}"' \
      "$source/docs/jotta.bash-completion" "$function" "$@")
  }
  while IFS='|' read -r variables function line expected; do
    read -ra words <<<"$line"
    [ "${#words[@]}" -ge 2 ] || words+=("")
    got=$(offered "$variables" "$function" "${words[@]}")
    [ "$got" = "$expected" ] || fail "$line ($variables) offered [$got], not [$expected]"
  done <<CASES
JOTTA_DRIVE_C=$drive|_jotta|jotta :|:MAIN.LOG :WORK :WORKOUT.LOG
JOTTA_DRIVE_C=$drive|_jotta|jl ;wo|;WORK ;WORKOUT.LOG
JOTTA_DRIVE_C=$drive|_jotta|jl :workO|:WORKOUT.LOG
JOTTA_DRIVE_C=$drive|_jotta|jl ':wo|:WORK :WORKOUT.LOG
LOGDIR=$drive/Log/|_jotta|jotta :M|:MAIN.LOG
LOGDIR=D:\\LOG\\ JOTTA_DRIVE_D=$drive|_jotta|jotta ;|;MAIN.LOG ;WORK ;WORKOUT.LOG
LOGDIR=D:\\NOTES\\ JOTTA_DRIVE_D=$drive|_jotta|jotta :|
JOTTA_DRIVE_C=$drive|_jotta|jotta meeting|
JOTTA_DRIVE_C=$drive|_jotta|jotta :x|
JOTTA_DRIVE_C=$drive|_jotta_view|jotta-view|$drive/Log/MAIN.LOG $drive/Log/WORK $drive/Log/WORKOUT.LOG notes.txt
JOTTA_DRIVE_C=$drive|_jotta_view|jotta-view n|notes.txt
JOTTA_DRIVE_C=$drive|_jotta_view|jotta-view $drive/Log/W|$drive/Log/WORK $drive/Log/WORKOUT.LOG
JOTTA_DRIVE_C=$drive|_jotta_view|jotta-view MA|$drive/Log/MAIN.LOG
JOTTA_DRIVE_C=$drive|_jotta_view|jotta-view wo|$drive/Log/WORK $drive/Log/WORKOUT.LOG
JOTTA_DRIVE_C=$drive|_jotta_view|jotta-view -N no|notes.txt
JOTTA_DRIVE_C=$drive|_jotta_view|jotta-view -|
JOTTA_DRIVE_C=$drive|_jotta_view|jotta-view -- -|
LOGDIR=$drive/Log|_jotta|jotta :W|:WORK :WORKOUT.LOG
LOGDIR=$drive/Log|_jotta_view|jotta-view MA|$drive/Log/MAIN.LOG
LOGDIR=$drive|_jotta|jotta :|
CASES
  # As bash calls it when its word breaks split the : off: the word after it is completed alone.
  got=$(cd "$drive/here" && env -i HOME="$drive" bash --norc --noprofile -c \
    'source "$0"; COMP_LINE="jl :wo"; COMP_POINT=6; COMP_WORDS=(jl : wo); COMP_CWORD=2; _jotta jl wo :; echo "${COMPREPLY[*]}"' \
    "$source/docs/jotta.bash-completion")
  [ "$got" = "WORK WORKOUT.LOG" ] || fail "jl : wo offered [$got]"
  ;;
readme_packages)
  "$source/tools/readme_packages.sh" --check || fail "README's package lists differ from tools/packages.txt"
  ;;
*)
  fail "no case $what"
  ;;
esac
