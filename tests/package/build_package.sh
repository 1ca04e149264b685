#!/usr/bin/env bash
# Builds a release kivo and its Debian package the way Debian's own builds do:
# with the flags dpkg-buildflags hands in (all hardening on: fortify, stack
# protector, relro, now) in the environment of the first configure. The
# package tests (install_test.sh, lintian_test.sh) check what this leaves in
# BUILD_DIR/package-test.
#
# Usage: build_package.sh SOURCE_DIR BUILD_DIR
set -u
SOURCE="${1:?usage: build_package.sh SOURCE_DIR BUILD_DIR}"
BUILD="${2:?usage: build_package.sh SOURCE_DIR BUILD_DIR}/package-test"
log="$(mktemp "${TMPDIR:-/tmp}/kivo-package-build.XXXXXX")"
trap 'rm -f "$log"' EXIT

# A fresh configure each time, so the flags are the ones of this run; the
# objects stay, so only what changed is compiled again.
rm -f "$BUILD/CMakeCache.txt"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" || { echo "FAIL: dpkg-buildflags"; exit 1; }
cmake -S "$SOURCE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF >"$log" 2>&1 ||
  { cat "$log"; echo "FAIL: configure"; exit 1; }
cmake --build "$BUILD" -j 4 --target kivo >"$log" 2>&1 || { cat "$log"; echo "FAIL: build"; exit 1; }
rm -f "$BUILD"/*.deb
(cd "$BUILD" && cpack -G DEB >"$log" 2>&1) || { cat "$log"; echo "FAIL: cpack -G DEB"; exit 1; }
ls "$BUILD"/*.deb && echo PASS
