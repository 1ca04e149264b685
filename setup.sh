#!/usr/bin/env bash
# Sets kivo up on a Debian machine and then starts it or runs the test suite.
#   ./setup.sh run [kivo options]   install what kivo needs, build, start kivo
#   ./setup.sh test                 install what the tests need too, build, run every test
#   ./setup.sh help                 this text
# Each job asks only for the Debian packages it needs. As root the missing
# ones are installed with apt-get; as another user the script prints the line
# to run first and stops.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

usage() {
  cat <<'EOF'
usage: ./setup.sh run [kivo options]   install what kivo needs, build it, start it
       ./setup.sh test                 install what the tests need too, build, run every test
       ./setup.sh help                 print this text
EOF
}

# The command word is checked before anything is installed.
mode="${1:-run}"
case "$mode" in
  run | test) [ $# -gt 0 ] && shift ;;
  help | -h | --help) usage; exit 0 ;;
  *) echo "setup.sh: unknown command '$mode'" >&2; usage >&2; exit 2 ;;
esac

# What building and running kivo needs: the compiler and build tools, the
# curses library, libarchive (tarballs, 7z, RAR, LHA, ISO, cpio, cab), and
# the archivers and the pager kivo hands work to.
run_packages=(g++ cmake ninja-build pkg-config libncurses-dev libarchive-dev
              zip unzip arc less)

# What the test suite needs beyond that: GoogleTest; tmux for the tests in a
# real terminal and the terminfo entries of the key tests; more archivers for
# the end-to-end archive tests and the packers of the libarchive tests' corpus;
# the tools that check the manual page and the
# Debian package; the benchmark library and clang with its runtime for bench/
# and fuzz/.
test_packages=(libgtest-dev tmux ncurses-term foot-terminfo
               p7zip-full python3 xz-utils bzip2 zstd ncompress jlha-utils genisoimage cpio
               groff-base man-db dpkg-dev file lintian
               libbenchmark-dev clang)

# The clang runtime (libFuzzer, the sanitizers) is named after clang's
# version on most releases; the libclang-rt-dev package, where the release
# has it, stands for the right one.
clang_runtime_package() {
  if apt-cache show libclang-rt-dev >/dev/null 2>&1; then
    echo libclang-rt-dev
    return
  fi
  local major
  major="$(apt-cache depends clang 2>/dev/null | grep -oE 'clang-[0-9]+' | head -n 1 | grep -oE '[0-9]+' || true)"
  if [ -n "$major" ] && apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
    echo "libclang-rt-$major-dev"
  elif [ -n "$major" ]; then
    echo "libclang-common-$major-dev"  # releases before the runtime had a package of its own
  else
    echo libclang-rt-dev               # the package lists are not read yet: the usual name
  fi
}

packages=("${run_packages[@]}")
[ "$mode" = test ] && packages+=("${test_packages[@]}" "$(clang_runtime_package)")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    log="$(mktemp "${TMPDIR:-/tmp}/kivo-setup.XXXXXX")"
    if ! { apt-get update -q && apt-get install -y -q "${missing[@]}"; } >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log"
      echo "setup.sh: apt-get could not install: ${missing[*]} (its output is above)" >&2
      exit 1
    fi
    rm -f "$log"
  else
    install_line="apt-get update && apt-get install -y ${missing[*]}"
    echo "kivo's $mode needs these Debian packages: ${missing[*]}" >&2
    echo "Run this line, then this script again:" >&2
    if command -v sudo >/dev/null 2>&1; then
      echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    else
      echo "  su -c '$install_line'" >&2
    fi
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
esac
