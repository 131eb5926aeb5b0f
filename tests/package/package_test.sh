#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The host installation as a user meets it: cmake --install into a fresh prefix and the
# uninstall, the Debian package built by cpack (lintian, its Depends, the same bytes from two
# builds) and by dpkg-buildpackage (with its debug symbols), the man pages, the bash
# completion, and the README's package lists.
#   package_test.sh install|uninstall|deb|lintian|refuses_without_shlibdeps|reproducible|date|debian|
#                   man_pages|completion|readme_packages BUILD_DIR SOURCE_DIR
# install, uninstall and deb read the layout from JOTTA_BINDIR, JOTTA_MANDIR, JOTTA_DOCDIR,
# JOTTA_COMPLETIONDIR, JOTTA_LINTIANDIR and JOTTA_DOSDIR (relative to the prefix), libfaketime
# from JOTTA_LIBFAKETIME, and the build's options JOTTA_STRIP and JOTTA_STATIC_CXX_RUNTIME
# (ON or OFF).
set -euo pipefail
what=$1
build=$(realpath "$2")
source=$(realpath "$3")
scratch=$(mktemp -d /tmp/jotta-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# What the tools make for themselves (lintian's caches) goes with the scratch folder too.
export TMPDIR=$scratch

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
      "$JOTTA_DOCDIR/JOTTA.DOC.gz" "$JOTTA_DOCDIR/README.md.gz" "$JOTTA_DOCDIR/changelog.gz" "$JOTTA_DOCDIR/copyright" \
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
  # The variable as a word of run's own env: an env of its own, under the fake clock, would
  # leave libfaketime's shared memory behind as it execs jl.
  message=$(run LOGDIR="$home/NOPE/" jl an entry 2>&1 >/dev/null) || status=$?
  [ "$status" = 1 ] || fail "jl on a missing folder ended with $status"
  [ "$message" = "jl: cannot open $home/NOPE/MAIN.LOG: No such file or directory (the log folder is missing: mkdir -p $home/NOPE)" ] ||
    fail "jl on a missing folder said: $message"
}

# A section of the program. grep reads all of readelf's output: grep -q would stop at the first
# match, and readelf, cut off by SIGPIPE, would fail the pipe (pipefail) as if none were there.
has_section() { readelf -S --wide "$1" | grep -F " $2 " >/dev/null; }
has_symbols() { has_section "$1" .symtab; }

# The programs of an installation, as built: the programs carry their symbols where JOTTA_STRIP
# is off, and none where it is on (the build folder keeps them).
expect_programs_built() {  # prefix
  local program
  for program in "$JOTTA_BINDIR/jotta" "$JOTTA_BINDIR/jotta-view" "$JOTTA_DOSDIR/INSTALL.EXE" \
      "$JOTTA_DOSDIR/DOS/COMMAND.COM"; do
    [ -f "$1/$program" ] && [ ! -L "$1/$program" ] && [ -x "$1/$program" ] || fail "$program is not an executable file"
    if [ "$JOTTA_STRIP" = ON ]; then
      ! has_symbols "$1/$program" || fail "$program is installed with its symbols"
    else
      has_symbols "$1/$program" || fail "$program is installed without its symbols (JOTTA_STRIP is off)"
    fi
  done
  has_symbols "$build/dist/JOTTA.EXE" || fail "the build's JOTTA.EXE lost its symbols"
}

# The DOS package's JOTTA.EXE and VIEW.EXE are the host programs themselves (one copy each),
# and each program takes its face from the name it is started by, through the package's
# links and through any hard or symbolic link of another name: under a DOS name a word on
# the command line is an entry and a missing log is the viewer's ERROR line; under a host
# name --help is the usage and a missing log is said on standard error.
expect_faces() {  # prefix, scratch folder
  local prefix=$1 links=$2 case=0 how name target face home path out
  local bin=$prefix/$JOTTA_BINDIR dos=$prefix/$JOTTA_DOSDIR
  [ "$(realpath "$dos/JOTTA.EXE")" = "$(realpath "$bin/jotta")" ] || fail "JOTTA.EXE is not a link to jotta"
  [ "$(realpath "$dos/VIEW.EXE")" = "$(realpath "$bin/jotta-view")" ] || fail "VIEW.EXE is not a link to jotta-view"
  while read -r how name target face; do
    case=$((case + 1))
    home=$links/$case/home
    mkdir -p "$home/LOG" "$links/$case/bin"
    case $how in
    shipped) path=$target ;;
    hard) path=$links/$case/bin/$name && ln -L "$target" "$path" ;;
    symbolic) path=$links/$case/bin/$name && ln -s "$target" "$path" ;;
    esac
    run_at() {
      env -i HOME="$home" PATH=/usr/bin:/bin TZ=UTC LD_PRELOAD="$JOTTA_LIBFAKETIME" \
        FAKETIME='2026-12-22 09:05:00' "$path" "$@" </dev/null
    }
    case $face in
    dos-logbook)
      run_at --help >/dev/null || fail "$how link $name ended with $?"
      [ "$(tail -n1 "$home/LOG/MAIN.LOG" 2>/dev/null)" = $' 9:05 --help\r' ] ||
        fail "$how link $name did not record --help as an entry: $(cat "$home/LOG/MAIN.LOG" 2>&1)"
      ;;
    host-logbook)
      out=$(run_at --help | head -n1) || fail "$how link $name --help ended with $?"
      [ "$out" = "Usage: $name [WORD]..." ] || fail "$how link $name --help printed: $out"
      ;;
    dos-viewer)
      out=$(run_at 'C:\LOG\NOTES' 2>/dev/null) || true
      [ "$out" = 'ERROR Not able to open C:\LOG\NOTES (file not found)' ] || fail "$how link $name printed: $out"
      ;;
    host-viewer)
      out=$(run_at 'C:\LOG\NOTES' 2>&1 >/dev/null) || true
      [ "$out" = "$name: cannot open $home/LOG/NOTES: No such file or directory" ] || fail "$how link $name said: $out"
      ;;
    esac
  done <<CASES
shipped JOTTA.EXE $dos/JOTTA.EXE dos-logbook
shipped VIEW.EXE $dos/VIEW.EXE dos-viewer
hard JOTTA.EXE $bin/jotta dos-logbook
hard L.EXE $bin/jotta dos-logbook
hard jotta $dos/JOTTA.EXE host-logbook
hard VIEW.EXE $bin/jotta-view dos-viewer
symbolic L.EXE $bin/jotta dos-logbook
symbolic jl $dos/JOTTA.EXE host-logbook
symbolic jotta-view $dos/VIEW.EXE host-viewer
CASES
}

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
  expect_programs_built "$prefix"
  expect_faces "$prefix" "$scratch/links"
  for document in README.md docs/JOTTA.DOC; do
    cmp -s "$source/$document" <(gzip -dc "$prefix/$JOTTA_DOCDIR/$(basename "$document").gz") ||
      fail "$(basename "$document").gz is not $document"
  done
  cmp -s "$source/docs/JOTTA.DOC" "$prefix/$JOTTA_DOSDIR/JOTTA.DOC" || fail "the DOS package's JOTTA.DOC differs"
  # man finds the pages where the prefix's man folder is on its path.
  for page in jotta jl jotta-view; do
    MANPATH=$prefix/$JOTTA_MANDIR man -w "$page" >/dev/null || fail "man does not find $page"
  done
  expect_entries_recorded "$home" "$prefix/$JOTTA_BINDIR"
  ;;
uninstall)
  # Three installations from one build folder: into a prefix below a folder that already holds
  # something, into a prefix relative to the working directory, and staged with DESTDIR for a
  # prefix whose unstaged folders hold another owner's jotta. The uninstall undoes the two without DESTDIR, the staged one
  # only when given its DESTDIR, each wholly (folders it made included) and nothing else.
  home=$scratch/home/.local stage=$scratch/stage other=$scratch/other work=$scratch/work
  mkdir -p "$home/share/keep" "$other/bin" "$work"
  echo "another owner's" >"$other/bin/jotta"
  install_into() {  # log name, cmake --install arguments... (from $work, within a minute)
    (cd "$work" && timeout 60 cmake --install "$build" "${@:2}") >"$scratch/$1.log" 2>&1 ||
      { cat "$scratch/$1.log"; fail "cmake --install ${*:2} ended with $?"; }
  }
  install_into home --prefix "$home"
  install_into relative --prefix relative/prefix
  [ -x "$work/relative/prefix/$JOTTA_BINDIR/jotta" ] || fail "a relative prefix did not install into the working directory"
  DESTDIR=$stage install_into staged --prefix "$other"
  [ -x "$stage$other/$JOTTA_BINDIR/jotta" ] || fail "DESTDIR did not stage the installation"
  uninstall() {  # log name (DESTDIR as set)
    cmake --build "$build" --target uninstall >"$scratch/$1.log" 2>&1 ||
      { cat "$scratch/$1.log"; fail "the uninstall target ($1)"; }
  }
  left() { (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | sort); }
  uninstall plain
  expect_same "what the uninstall left in the prefix" "share"$'\n'"share/keep" "$(left "$home")"
  expect_same "what the uninstall left of the relative prefix" "" "$(left "$work")"
  [ -x "$stage$other/$JOTTA_BINDIR/jotta" ] || fail "the uninstall without DESTDIR took away the staged installation"
  grep -qF "Left in place, installed with another DESTDIR: $other (DESTDIR=$stage)" "$scratch/plain.log" ||
    fail "the uninstall did not name the staged installation: $(cat "$scratch/plain.log")"
  DESTDIR=$stage uninstall staged
  expect_same "what the uninstall left of the stage" "" "$(left "$stage")"
  expect_same "the other owner's files" "bin"$'\n'"bin/jotta" "$(left "$other")"
  for destdir in "" "$stage"; do
    DESTDIR=$destdir uninstall again
    grep -q "Nothing to uninstall" "$scratch/again.log" || fail "a second uninstall (DESTDIR=$destdir) said: $(cat "$scratch/again.log")"
  done
  ;;
deb)
  # cpack's own installation keeps no record for the uninstall.
  records=$(ls -l "$build/installs" 2>/dev/null || true)
  deb=$(build_package "$scratch/out")
  expect_same "the install records after cpack" "$records" "$(ls -l "$build/installs" 2>/dev/null || true)"
  arch=$(dpkg --print-architecture)
  [ "$(basename "$deb")" = "jotta_2.0-1_$arch.deb" ] || fail "package file $(basename "$deb")"
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = jotta ] || fail "Package: $(field Package)"
  [ "$(field Version)" = 2.0-1 ] || fail "Version: $(field Version)"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
  [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
  # The C library, PCRE2 and terminfo, found by dpkg-shlibdeps, and nothing else (the C++
  # runtime's packages too where it is not linked in).
  depends='^libc6 \(>= [0-9.]+\), libpcre2-8-0 \(>= [0-9.]+\), libtinfo6 \(>= [0-9.]+\)$'
  [ "$JOTTA_STATIC_CXX_RUNTIME" = ON ] ||
    depends='^libc6 \(>= [0-9.]+\)(, libgcc-s1 \(>= [0-9.]+\))?, libpcre2-8-0 \(>= [0-9.]+\), libstdc\+\+6 \(>= [0-9.]+\), libtinfo6 \(>= [0-9.]+\)$'
  [[ $(field Depends) =~ $depends ]] || fail "Depends: $(field Depends)"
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
  awk '{ print $2 }' <<<"$listing" | grep -vx root/root >/dev/null && fail "files not owned by root: $listing"
  for program in "$JOTTA_BINDIR/jotta" "$JOTTA_BINDIR/jotta-view" "$JOTTA_DOSDIR/INSTALL.EXE"; do
    grep -qE "^-rwxr-xr-x root/root .* \./usr/$program$" <<<"$listing" || fail "$program: $listing"
  done
  dpkg-deb -x "$deb" "$scratch/root"
  expect_programs_built "$scratch/root/usr"
  expect_faces "$scratch/root/usr" "$scratch/links"
  expect_entries_recorded "$scratch/home" "$scratch/root/usr/$JOTTA_BINDIR"
  ;;
lintian)
  deb=$(build_package "$scratch/out")
  # Every tag at error or warning level fails, shown with the rest; with JOTTA_STRIP off the
  # programs keep their symbols, as asked.
  unstripped=()
  [ "$JOTTA_STRIP" = ON ] || unstripped=(--suppress-tags unstripped-binary-or-object)
  lintian --fail-on error,warning --display-info "${unstripped[@]}" "$deb" >"$scratch/lintian.log" 2>&1 ||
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
  # Two builds under other umasks and time zones: the same bytes, and folders rwxr-xr-x
  # whatever the umask. Time itself must pass here, no state to wait for: the second build
  # falls in a later second, so that a build time that leaked into the package would make
  # the two differ.
  first=$( (umask 022 && TZ=UTC build_package "$scratch/first") )
  sleep 1
  second=$( (umask 002 && TZ=Pacific/Kiritimati build_package "$scratch/second") )
  cmp "$first" "$second" || fail "two builds of the package differ"
  ! dpkg-deb -c "$second" | grep -v '^[l-]' | grep -v '^drwxr-xr-x ' || fail "folders of another mode"
  ;;
date)
  # Every time in the package is one date: SOURCE_DATE_EPOCH where it is set; where git cannot
  # read the checkout (here: no repository where it looks), debian/changelog's, said so
  # (never the time of the checkout).
  changelog_date=$(dpkg-parsechangelog -l "$source/debian/changelog" -STimestamp)
  while read -r variables expected said; do
    read -ra variables <<<"$variables"
    out=$scratch/out-$expected
    mkdir -p "$out"
    env -u SOURCE_DATE_EPOCH "${variables[@]}" cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out.log" 2>&1 ||
      { cat "$out.log"; fail "cpack with ${variables[*]}"; }
    stamp=$(TZ=UTC dpkg-deb -c "$out"/*.deb | awk '$6 == "./usr/bin/jotta" { print $4 " " $5 }')
    [ "$stamp" = "$(TZ=UTC date -d "@$expected" '+%Y-%m-%d %H:%M')" ] || fail "with ${variables[*]} the package's date is $stamp"
    [ "$said" = - ] || grep -qF "$said" "$out.log" || fail "with ${variables[*]} cpack did not say: $said"
  done <<CASES
SOURCE_DATE_EPOCH=1234567890 1234567890 -
GIT_DIR=$scratch/no-repository $changelog_date The package's date is debian/changelog's
CASES
  ;;
debian)
  # The source package built the Debian way, from a copy of the tree without its build
  # folders: jotta and its debug symbols in jotta-dbgsym, lintian clean on the .changes and
  # both packages, the programs stripped by dh_strip (which leaves a link to the symbols'
  # file) and the DOS package where the documents say, whatever LIBDIR dh passed.
  for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null || { echo "no $tool (tools/deps.sh test): skipped"; exit 77; }
  done
  tree=$scratch/src/jotta
  mkdir -p "$tree"
  (cd "$source" && find . -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name .git ! -name 'obj-*' \
    -exec cp -a {} "$tree/" \;)
  (cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=4" dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1 ||
    { tail -n 40 "$scratch/build.log"; fail "dpkg-buildpackage"; }
  arch=$(dpkg --print-architecture)
  for file in "jotta_2.0-1_$arch.deb" "jotta-dbgsym_2.0-1_$arch.deb" "jotta_2.0-1_$arch.changes"; do
    [ -f "$scratch/src/$file" ] || fail "dpkg-buildpackage made no $file: $(ls "$scratch/src")"
  done
  lintian --fail-on error,warning "$scratch/src/jotta_2.0-1_$arch.changes" >"$scratch/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'running with root privileges' "$scratch/lintian.log")"
  deb=$scratch/src/jotta_2.0-1_$arch.deb
  expect_same "the package's files" "$(JOTTA_DOSDIR=lib/jotta/dos expected_files deb | sed 's|^|./usr/|')" \
    "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
  dpkg-deb -x "$deb" "$scratch/root"
  dpkg-deb -x "$scratch/src/jotta-dbgsym_2.0-1_$arch.deb" "$scratch/root"
  for program in bin/jotta bin/jotta-view lib/jotta/dos/INSTALL.EXE lib/jotta/dos/DOS/COMMAND.COM; do
    file=$scratch/root/usr/$program
    ! has_symbols "$file" || fail "$program keeps its symbols"
    has_section "$file" .gnu_debuglink || fail "$program was not stripped by dh_strip"
    id=$(readelf -n "$file" | sed -n 's/.*Build ID: *//p')
    [ -f "$scratch/root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "jotta-dbgsym holds no symbols for $program"
  done
  JOTTA_DOSDIR=lib/jotta/dos expect_faces "$scratch/root/usr" "$scratch/links"
  ;;
man_pages)
  for page in "$source"/docs/*.1; do
    warnings=$(groff -ww -z -man "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff on $page: $warnings"
    # Without man-db's seccomp sandbox, which refuses what a preloaded libfaketime needs (a
    # build whose clock is moved, as reprotest does, would see man fail).
    shown=$(MAN_DISABLE_SECCOMP=1 MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err" | col -b) ||
      fail "man on $page ended with $?: $(cat "$scratch/man.err")"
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
