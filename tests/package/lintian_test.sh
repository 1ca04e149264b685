#!/usr/bin/env bash
# The Debian package passes lintian at every level (errors, warnings,
# information, pedantic): lintian prints nothing. A tag that kivo accepts on
# purpose is overridden in cmake/lintian-overrides with its reason, and the
# README says why.
#
# Usage: lintian_test.sh BUILD_DIR   (after build_package.sh)
set -u
BUILD="${1:?usage: lintian_test.sh BUILD_DIR}/package-test"
command -v lintian >/dev/null || { echo "FAIL: lintian is not installed (./setup.sh test installs it)"; exit 1; }
mapfile -t debs < <(ls "$BUILD"/kivo_*.deb 2>/dev/null)
[ "${#debs[@]}" -eq 1 ] || { echo "FAIL: expected one package in $BUILD, found ${#debs[@]}"; exit 1; }

root=()
[ "$(id -u)" -eq 0 ] && root=(--allow-root)
out="$(lintian -I -E --pedantic "${root[@]}" "${debs[0]}" 2>&1)"
rc=$?
if [ -n "$out" ] || [ "$rc" -ne 0 ]; then
  echo "lintian (exit $rc) on ${debs[0]}:"
  echo "$out"
  echo "FAIL: lintian is not quiet"
  exit 1
fi
echo "lintian -I -E --pedantic: nothing to say about ${debs[0]##*/}"
echo PASS
