#!/usr/bin/env bash
# The release kivo of build_package.sh installs with `cmake --install`
# (DESTDIR honoured) and is removed by cmake/uninstall.cmake without a trace;
# its kivo_VERSION_ARCH.deb has the ncursesw and libarchive runtimes in
# Depends, the files a Debian package ships, and the kivo unpacked from it runs.
#
# Usage: install_test.sh PATH_TO_KIVO SOURCE_DIR BUILD_DIR   (after build_package.sh)
set -u
KIVO="${1:?usage: install_test.sh PATH_TO_KIVO SOURCE_DIR BUILD_DIR}"
SOURCE="${2:?usage: install_test.sh PATH_TO_KIVO SOURCE_DIR BUILD_DIR}"
BUILD="${3:?usage: install_test.sh PATH_TO_KIVO SOURCE_DIR BUILD_DIR}/package-test"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/kivo-package.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
check() {
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

version="$("$KIVO" --version)"   # "kivo 1.02"
number="${version#kivo }"
arch="$(dpkg --print-architecture)"

[ -f "$BUILD/CMakeCache.txt" ] || { echo "FAIL: no release build in $BUILD (build_package.sh makes it)"; exit 1; }

# Install into a scratch root and remove again.
root="$SCRATCH/root"
mkdir -p "$root"
rm -f "$BUILD/install_manifest.txt" "$BUILD/install_created_dirs.txt"
DESTDIR="$root" cmake --install "$BUILD" --prefix /usr/local >/dev/null || fail "cmake --install"
for f in bin/kivo share/man/man1/kivo.1.gz share/doc/kivo/README.md share/doc/kivo/copyright \
         share/doc/kivo/changelog.gz share/bash-completion/completions/kivo; do
  check "installed: $f" test -f "$root/usr/local/$f"
done
check "installed kivo runs" test "$("$root/usr/local/bin/kivo" --version)" = "$version"
check "installed manual page renders" bash -c "man -l '$root/usr/local/share/man/man1/kivo.1.gz' 2>/dev/null | grep -q 'EXIT STATUS'"
DESTDIR="$root" cmake -D KIVO_BUILD="$BUILD" -P "$SOURCE/cmake/uninstall.cmake" >/dev/null || fail "uninstall"
check "removal leaves nothing behind" test -z "$(ls -A "$root")"

# The changelog's latest entry is this version; the copyright file carries LICENSE.
check "changelog version is $number" test "$(dpkg-parsechangelog -l "$SOURCE/doc/changelog" -S Version)" = "$number"
check "copyright holds the licence text" grep -qF " THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR" "$BUILD/copyright"
# The bash completion offers kivo's options.
completion="$(bash -c "source '$SOURCE/contrib/bash-completion/kivo'
  COMP_WORDS=(kivo --li); COMP_CWORD=1; _kivo; printf '%s ' \"\${COMPREPLY[@]}\"" 2>&1)"
check "bash completion of --li: $completion" test "$completion" = "--list --list-names "
completion="$(bash -c "source '$SOURCE/contrib/bash-completion/kivo'
  COMP_WORDS=(kivo --members = a); COMP_CWORD=3; _kivo; printf '%s ' \"\${COMPREPLY[@]}\"" 2>&1)"
check "bash completion of --members=a: $completion" test "$completion" = "all "

# The Debian package.
deb="$BUILD/kivo_${number}_${arch}.deb"
check "package named kivo_${number}_${arch}.deb" test -f "$deb"
if [ -f "$deb" ]; then
  depends="$(dpkg-deb -f "$deb" Depends)"
  check "Depends names the ncursesw runtime ($depends)" grep -q 'libncursesw6' <<<"$depends"
  check "Depends names the libarchive runtime ($depends)" grep -q 'libarchive13' <<<"$depends"
  check "Recommends the archivers and the pager" test "$(dpkg-deb -f "$deb" Recommends)" = "unzip, zip, arc, less"
  check "package version" test "$(dpkg-deb -f "$deb" Version)" = "$number"
  unpacked="$SCRATCH/unpacked"
  dpkg -x "$deb" "$unpacked" || fail "dpkg -x"
  check "packaged kivo runs: --version" test "$("$unpacked/usr/bin/kivo" --version 2>&1)" = "$version"
  for f in share/man/man1/kivo.1.gz share/doc/kivo/README.md share/doc/kivo/copyright share/doc/kivo/changelog.gz \
           share/bash-completion/completions/kivo share/lintian/overrides/kivo; do
    check "package holds usr/$f" test -f "$unpacked/usr/$f"
  done
  check "manual page is gzipped" bash -c "gzip -t '$unpacked/usr/share/man/man1/kivo.1.gz'"
  check "packaged kivo is stripped" bash -c "file -b '$unpacked/usr/bin/kivo' | grep -q ', stripped'"
  check "packaged kivo has no .comment section" bash -c "! readelf -S '$unpacked/usr/bin/kivo' | grep -q '\.comment'"
  check "packaged kivo binds now (relro, now)" bash -c "readelf -d '$unpacked/usr/bin/kivo' | grep -q 'BIND_NOW'"
  check "maintainer is not on a local host" bash -c "dpkg-deb -f '$deb' Maintainer | grep -vq '@localhost'"
fi

[ "$FAILURES" -eq 0 ] && echo "PASS" || { echo "$FAILURES failure(s)"; exit 1; }
