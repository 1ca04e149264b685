#!/usr/bin/env bash
# Sets kivo up on a Debian machine and then starts it or runs the test suite.
#   ./setup.sh run [kivo options]   install what is missing, build, start kivo
#   ./setup.sh test                 install what is missing, build, run every test
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-run}"
[ $# -gt 0 ] && shift

# Build tools and libraries, the programs the tests drive for real, and
# what the manual page and the Debian package are checked with.
packages=(g++ cmake ninja-build pkg-config libncurses-dev libarchive-dev libgtest-dev libbenchmark-dev
          tmux zip unzip arc p7zip-full python3 less clang libclang-rt-14-dev
          xz-utils bzip2 zstd ncompress jlha-utils genisoimage cpio
          groff-base man-db dpkg-dev file)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "kivo needs these Debian packages. Run this line, then this script again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

jobs="$(nproc 2>/dev/null || echo 2)"
case "$mode" in
  run)
    cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF >/dev/null
    cmake --build "$here/build/release" -j "$jobs" --target kivo
    exec "$here/build/release/src/app/kivo" "$@"
    ;;
  test)
    cmake -S "$here" -B "$here/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON >/dev/null
    cmake --build "$here/build/test" -j "$jobs"
    ctest --test-dir "$here/build/test" --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: $0 run [kivo options] | test" >&2
    exit 2
    ;;
esac
