#!/usr/bin/env bash
# setup.sh checks its command word before it installs anything, asks each job
# only for its own packages, tells a user other than root the exact line to
# run (sudo where there is one, else su -c), shows apt-get's output as root
# when it fails, and finds the clang runtime package of the release. The
# Debian tools it calls are stand-ins on a PATH of their own.
#
# Usage: setup_test.sh SOURCE_DIR
set -u
SOURCE="${1:?usage: setup_test.sh SOURCE_DIR}"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/kivo-setup-test.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
check() {
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

bin="$SCRATCH/bin"
mkdir -p "$bin"
for tool in dirname grep head mktemp cat rm; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
# Nothing is installed; `id -u` says FAKE_UID; apt-get notes its calls and
# fails when FAKE_APT_FAIL is set; apt-cache knows the packages in FAKE_KNOWN
# and makes clang depend on clang-FAKE_CLANG.
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$bin/id" <<'STUB'
#!/bin/sh
echo "$FAKE_UID"
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
if [ -n "${FAKE_APT_FAIL:-}" ] && [ "$1" = install ]; then echo "E: Unable to locate package arc"; exit 100; fi
exit 0
STUB
cat >"$bin/apt-cache" <<'STUB'
#!/bin/sh
case "$1" in
  show) case " $FAKE_KNOWN " in *" $2 "*) echo "Package: $2"; exit 0 ;; esac; exit 100 ;;
  depends) [ "$2" = clang ] && printf 'clang\n  Depends: clang-%s\n' "$FAKE_CLANG"; exit 0 ;;
esac
STUB
cat >"$bin/sudo" <<'STUB'
#!/bin/sh
exit 0
STUB
chmod +x "$bin"/*
nosudo="$SCRATCH/nosudo"
mkdir -p "$nosudo"
cp -a "$bin"/. "$nosudo"/ && rm "$nosudo/sudo"

bash_path="$(command -v bash)"
# run_setup PATH_DIR UID [KNOWN [CLANG [APT_FAIL]]] -- ARGS...: sets $rc, $out, $err, $calls
run_setup() {
  local dir="$1" uid="$2" known="${3:-libclang-rt-dev}" clang="${4:-14}" apt_fail="${5:-}"
  shift 6
  : >"$SCRATCH/calls"
  env -i PATH="$dir" CALLS="$SCRATCH/calls" FAKE_UID="$uid" FAKE_KNOWN="$known" FAKE_CLANG="$clang" \
    FAKE_APT_FAIL="$apt_fail" TMPDIR="$SCRATCH" "$bash_path" "$SOURCE/setup.sh" "$@" >"$SCRATCH/out" 2>"$SCRATCH/err"
  rc=$?
  out="$(cat "$SCRATCH/out")"
  err="$(cat "$SCRATCH/err")"
  calls="$(cat "$SCRATCH/calls")"
}

run_line="g++ cmake ninja-build pkg-config libncurses-dev libarchive-dev zip unzip arc less"
test_line="$run_line libgtest-dev tmux ncurses-term foot-terminfo p7zip-full python3 xz-utils bzip2 zstd ncompress jlha-utils genisoimage cpio groff-base man-db dpkg-dev file lintian libbenchmark-dev clang"

# The command word comes first: help answers, a wrong one is refused, and
# neither installs anything, even as root.
for word in help --help -h; do
  run_setup "$bin" 0 "" "" "" -- "$word"
  check "'$word' prints the usage and exits 0" test "$rc" -eq 0 -a "${out%%$'\n'*}" = "usage: ./setup.sh run [kivo options]   install what kivo needs, build it, start it"
  check "'$word' installs nothing" test -z "$calls"
done
run_setup "$bin" 0 "" "" "" -- --bogus
check "an unknown word exits 2" test "$rc" -eq 2
check "an unknown word is named, with the usage" test "${err%%$'\n'*}" = "setup.sh: unknown command '--bogus'"
check "an unknown word installs nothing" test -z "$calls"

# A user other than root is told the exact line, with sudo where there is one.
run_setup "$bin" 1000 "" "" "" -- run
check "run, not root: exit 1" test "$rc" -eq 1
check "run asks for the run packages only, through sudo" \
  grep -qxF "  sudo apt-get update && sudo apt-get install -y $run_line" <<<"$err"
check "nothing run as a user" test -z "$calls"
run_setup "$nosudo" 1000 "" "" "" -- test
check "test without sudo: su -c with the test packages and the clang runtime" \
  grep -qxF "  su -c 'apt-get update && apt-get install -y $test_line libclang-rt-dev'" <<<"$err"

# The clang runtime of the release: the generic name where the release has
# it, else the one of clang's version, else the older common package.
for c in "libclang-rt-dev|14|libclang-rt-dev" "libclang-rt-19-dev|19|libclang-rt-19-dev" \
         "libclang-common-11-dev|11|libclang-common-11-dev"; do
  IFS='|' read -r known major want <<<"$c"
  run_setup "$nosudo" 1000 "$known" "$major" "" -- test
  check "clang $major: runtime package $want" grep -qE " clang $want'\$" <<<"$err"
done

# As root apt-get runs, update first; when it fails, its output is shown.
run_setup "$bin" 0 "" "" fail -- run
check "root, apt-get fails: exit 1" test "$rc" -eq 1
check "apt-get update before install" test "${calls%%$'\n'*}" = "apt-get update -q"
check "install asks for the run packages" grep -qxF "apt-get install -y -q $run_line" <<<"$calls"
check "apt-get's own output is shown" grep -qxF "E: Unable to locate package arc" <<<"$err"

[ "$FAILURES" -eq 0 ] && echo "PASS" || { echo "$FAILURES failure(s)"; exit 1; }
