#!/usr/bin/env bash
# A release kivo, built in its own directory, installs with `cmake --install`
# (DESTDIR honoured) and is removed by cmake/uninstall.cmake without a trace;
# `cpack -G DEB` makes kivo_VERSION_ARCH.deb with the ncursesw and libarchive
# runtimes in Depends, and the kivo unpacked from it runs.
#
# Usage: install_test.sh PATH_TO_KIVO SOURCE_DIR BUILD_DIR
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

# The build directory stays in the build tree, so later runs build only what changed.
cmake -S "$SOURCE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF >/dev/null ||
  { echo "FAIL: configure"; exit 1; }
cmake --build "$BUILD" --target kivo >"$SCRATCH/build.log" 2>&1 || { cat "$SCRATCH/build.log"; echo "FAIL: build"; exit 1; }

# Install into a scratch root and remove again.
root="$SCRATCH/root"
mkdir -p "$root"
rm -f "$BUILD/install_manifest.txt" "$BUILD/install_created_dirs.txt"
DESTDIR="$root" cmake --install "$BUILD" --prefix /usr/local >/dev/null || fail "cmake --install"
for f in bin/kivo share/man/man1/kivo.1 share/doc/kivo/README.md; do
  check "installed: $f" test -f "$root/usr/local/$f"
done
check "installed kivo runs" test "$("$root/usr/local/bin/kivo" --version)" = "$version"
check "installed manual page renders" bash -c "man -l '$root/usr/local/share/man/man1/kivo.1' 2>/dev/null | grep -q 'EXIT STATUS'"
DESTDIR="$root" cmake -D KIVO_BUILD="$BUILD" -P "$SOURCE/cmake/uninstall.cmake" >/dev/null || fail "uninstall"
check "removal leaves nothing behind" test -z "$(ls -A "$root")"

# The Debian package.
rm -f "$BUILD"/*.deb
(cd "$BUILD" && cpack -G DEB >"$SCRATCH/cpack.log" 2>&1) || { cat "$SCRATCH/cpack.log"; fail "cpack -G DEB"; }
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
  check "package holds the manual page" test -f "$unpacked/usr/share/man/man1/kivo.1"
  check "package holds the README" test -f "$unpacked/usr/share/doc/kivo/README.md"
fi

[ "$FAILURES" -eq 0 ] && echo "PASS" || { echo "$FAILURES failure(s)"; exit 1; }
