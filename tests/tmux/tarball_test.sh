#!/usr/bin/env bash
# Tarballs and their kin in a real terminal (tmux, 80x25), extracted and
# viewed by kivo itself: a corpus made here with the real archivers (tar with
# gzip, bzip2, xz and zstd; 7z; lha; genisoimage; cpio) and the kept RAR
# fixtures. Each archive is opened alone on its drive, its members listed,
# T and E land every member byte for byte, V hands the pager a copy equal to
# the original of the member the bottom line names. Then a hostile tarball:
# E, F and V on everything, and outside the drive nothing changes. Last, ESC
# in the middle of a long extraction.
#
# Usage: tarball_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: tarball_test.sh PATH_TO_KIVO}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

src="$WORK_DIR/src"
made="$WORK_DIR/made"
mkdir -p "$src/src/lib/deep" "$made" "$WORK_DIR/tmp"
echo "kivo lists this archive." >"$src/readme.txt"
: >"$src/empty.dat"
seq 1 3000 | sed 's/^/line /' >"$src/src/notes.txt"
head -c 70000 /dev/urandom >"$src/src/lib/deep/data.bin"
echo umlaut >"$src/über.txt"
files=(readme.txt empty.dat src/notes.txt src/lib/deep/data.bin über.txt)

(
  cd "$src" || exit 1
  tar -czf "$made/t.tar.gz" "${files[@]}"
  tar -cjf "$made/t.tar.bz2" "${files[@]}"
  tar -cJf "$made/t.tar.xz" "${files[@]}"
  tar --zstd -cf "$made/t.tar.zst" "${files[@]}"
  7z a -bd -y "$made/t.7z" "${files[@]}" >/dev/null
  lha a "$made/t.lzh" readme.txt empty.dat src/notes.txt src/lib/deep/data.bin >/dev/null  # lha mangles UTF-8 names
  genisoimage -quiet -R -J -o "$made/t.iso" .
  printf '%s\n' "${files[@]}" | cpio --quiet -o -H newc >"$made/t.cpio"
) || { echo "could not make the corpus" >&2; exit 1; }
cp "$here/../archive/data/stored.rar" "$here/../archive/data/stored.rar5" "$made/"
rar_files=(README.TXT DOCS/NOTES.TXT)
rar_src="$WORK_DIR/rar_src"
mkdir -p "$rar_src/DOCS"
echo "kivo reads RAR archives." >"$rar_src/README.TXT"
printf 'stored, not packed\n%.0s' 1 2 3 >"$rar_src/DOCS/NOTES.TXT"

# The pager: keeps a copy of the file it is given.
pager="$WORK_DIR/pager.sh"
printf '#!/bin/sh\ncp "$1" "%s/viewed.part" && mv "%s/viewed.part" "%s/viewed"\n' "$WORK_DIR" "$WORK_DIR" "$WORK_DIR" >"$pager"
chmod +x "$pager"

tmux_start 80 25

# The path the frame's bottom line shows (row 21).
bottom_path() {
  local line
  line="$(screen_row 21)"
  line="${line#*╚[}"
  printf '%s' "${line%]═*}"
}

# Every file of the list under $1 equals the one under $2.
same_files() {
  local from="$1" to="$2" f
  shift 2
  for f in "$@"; do cmp -s "$from/$f" "$to/$f" || { echo "differs: $f" >&2; return 1; }; done
}

no_private_dirs() { [ -z "$(find "$1" -name '.kivo-*')" ] && [ -z "$(ls -A "$WORK_DIR/tmp")" ]; }

# open_in_kivo ARCHIVE: a drive holding the archive alone (as 0NAME, first in
# the Files window), kivo started there, ENTER on it.
open_in_kivo() {
  drive="$WORK_DIR/drive-$1"
  mkdir -p "$drive"
  cp "$made/$1" "$drive/0$1"
  tmux_type C-l
  tmux_run "cd '$drive'; KIVO_DRIVE_C='$drive' KIVO_DRIVE_A='${KIVO_DRIVE_A:-}' TMPDIR='$WORK_DIR/tmp' PAGER='$pager' '$KIVO' +C 2>'$WORK_DIR/stderr'; echo \"EXIT=\$?\""
  wait_for 'Dir Files' 15 || return 1
  tmux_type Tab
  sleep 0.3
  tmux_type Enter
  wait_for 'Reg_Size      Method       Packed    Saved' 5
}

leave_kivo() {
  tmux_type Escape
  wait_gone 'Reg_Size' 5
  tmux_type F10
  wait_for 'EXIT=0' 5 && ! grep -q Sanitizer "$WORK_DIR/stderr"
}

for archive in t.tar.gz t.tar.bz2 t.tar.xz t.tar.zst t.7z t.lzh t.iso t.cpio stored.rar stored.rar5; do
  case "$archive" in
    stored.rar*) origin="$rar_src" list=("${rar_files[@]}") first="NOTES.TXT" ;;
    t.lzh) origin="$src" list=("${files[@]:0:4}") first="data.bin" ;;
    *) origin="$src" list=("${files[@]}") first="data.bin" ;;
  esac
  check "$archive: the window opens" open_in_kivo "$archive"
  check "$archive: the members by their own names" wait_for "$first" 5
  tmux_type t
  sleep 0.2
  tmux_type e
  check "$archive: T and E land every member byte for byte" until_true 10 same_files "$origin" "$drive" "${list[@]}"
  check "$archive: the window is back" wait_for 'E>xtract F>loppy' 5
  check "$archive: no private directory stays" no_private_dirs "$drive"
  rm -f "$WORK_DIR/viewed"
  tmux_type Enter  # V on the first member
  check "$archive: V hands the pager a copy" until_true 10 test -f "$WORK_DIR/viewed"
  shown="$(bottom_path)"
  check "$archive: the copy is the member the bottom line names ($shown)" cmp -s "$WORK_DIR/viewed" "$origin/$shown"
  check "$archive: the viewing left nothing in TMPDIR" until_true 5 no_private_dirs "$drive"
  check "$archive: ESC and F10 end kivo well" leave_kivo
done

# A hostile tarball: names leading out, an absolute name, a link out and a
# member through it, a member named like the archive, escape bytes, a
# 10 GiB member cut short. Everything outside the drive is compared.
outside="$WORK_DIR/outside"
mkdir -p "$outside"
echo "outside original" >"$outside/keep.txt"
python3 - "$made/hostile.tar" "$outside" <<'EOF'
import io, sys, tarfile
path, outside = sys.argv[1], sys.argv[2]
def member(name, data=b"", kind=tarfile.REGTYPE, link="", size=None):
    info = tarfile.TarInfo(name)
    info.type, info.linkname, info.mode, info.mtime = kind, link, 0o644, 1715949000
    info.size = len(data) if size is None else size
    return info, data
members = [member("../evil.txt", b"up"), member(outside + "/abs.txt", b"absolute"),
           member("lnk", kind=tarfile.SYMTYPE, link=outside), member("lnk/pwn.txt", b"through the link"),
           member("0hostile.tar", b"named like the archive"), member("\x1b]2;owned\x07.txt", b"escape bytes"),
           member("fine.txt", b"fine")]
out = io.BytesIO()
tar = tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT)
for info, data in members:
    tar.addfile(info, io.BytesIO(data))
# Last, with no end blocks: a header that declares 10 GiB, and a few bytes.
big = tarfile.TarInfo("zz-big.bin")
big.size, big.mtime = 10 << 30, 1715949000
with open(path, "wb") as f:
    f.write(out.getvalue() + big.tobuf(format=tarfile.GNU_FORMAT) + b"only a little")
EOF
# Every entry outside the drive, drive A: and TMPDIR: its kind, and its bytes' sum.
outside_sum() { (cd "$WORK_DIR" && find outside src made rar_src -exec sh -c 'ls -ld "$1" | cut -c1-10; [ -f "$1" ] && sha256sum "$1"; true' _ {} \;); }
outside_before="$(outside_sum)"
floppy="$WORK_DIR/floppy"
mkdir -p "$floppy"
export KIVO_DRIVE_A="$floppy"
check "hostile.tar: the window opens over its box" open_in_kivo hostile.tar
check "the 10 GiB member cut short is said" wait_for 'Listing cut short:' 5
tmux_type Space
check "the listing stands" wait_gone 'Listing cut short:' 5
check "its size in KiB" wait_for 'zz-big.bin     10485760K' 5
check "the escape bytes show as glyphs" wait_for '←]2;owned•.t' 5
check "the title was not set" test "$(pane_format '#{pane_title}')" != owned
tmux_type t
sleep 0.2
tmux_type e
check "E names every member not extracted" wait_for 'members not extracted.' 10
check "the archive is not replaced" wait_for 'it is the archive being read' 2
tmux_type Space
check "what may land, landed" until_true 5 test -f "$drive/fine.txt" -a -f "$drive/lnk/pwn.txt" -a ! -L "$drive/lnk"
check "the window is back" wait_gone 'members not extracted.' 5

# F onto drive A:, where the archive's namesake lands too.
tmux_type t
sleep 0.2
tmux_type f
check "F asks for the floppy" wait_for 'Insert the Floppy Disk' 5
tmux_type x
check "F names every member not extracted there" wait_for 'members not extracted.' 10
tmux_type Space
check "on A: what may land, landed" until_true 5 test -f "$floppy/fine.txt" -a -f "$floppy/0hostile.tar" -a ! -L "$floppy/lnk"
check "the window is back after F" wait_gone 'members not extracted.' 5

viewed_or_box() { [ -f "$WORK_DIR/viewed" ] || screen_text | grep -q 'Cannot view:'; }
views=0
for n in 1 2 3 4 5 6 7 8; do
  rm -f "$WORK_DIR/viewed"
  tmux_type Enter  # V on each member in turn: a copy or a box, never a hang
  until_true 10 viewed_or_box && views=$((views + 1))
  if screen_text | grep -q 'Cannot view:'; then
    tmux_type Space
    wait_gone 'Cannot view:' 5
  fi
  tmux_type Down
  sleep 0.1
done
check "V on every member gave a copy or a box" test "$views" -eq 8
check "outside the drive nothing changed" test "$(outside_sum)" = "$outside_before"
check "the archive itself is as it was" cmp -s "$drive/0hostile.tar" "$made/hostile.tar"
check "nothing was written through the link" test ! -e "$outside/pwn.txt"
check "no private directory stays" no_private_dirs "$drive"
check "ESC and F10 end kivo well" leave_kivo

# ESC while a tarball of many members is extracted: the box counts them as
# they are done, ESC stops between two, what was extracted lands whole, a box
# says how many and the next names the others.
unset KIVO_DRIVE_A
python3 - "$made/many.tar.gz" <<'EOF'
import io, sys, tarfile
with tarfile.open(sys.argv[1], "w:gz") as tar:
    for i in range(30000):
        data = ("member %d\n" % i).encode() * (1 + i % 7)
        info = tarfile.TarInfo("many/d%03d/m%05d.txt" % (i // 1000, i))
        info.size, info.mtime = len(data), 1715949000
        tar.addfile(info, io.BytesIO(data))
EOF
drive="$WORK_DIR/drive-many"
mkdir -p "$drive"
cp "$made/many.tar.gz" "$drive/0many.tgz"
tmux_type C-l
tmux_run "cd '$drive'; KIVO_DRIVE_C='$drive' TMPDIR='$WORK_DIR/tmp' '$KIVO' --members=all +C 2>'$WORK_DIR/stderr'; echo \"EXIT=\$?\""
check "many.tgz: kivo starts" wait_for 'Dir Files' 15
tmux_type Tab
sleep 0.3
tmux_type Enter
check "many.tgz: the window holds every member" wait_for 'm00000.txt' 30
tmux_type t
sleep 0.2
tmux_type e
check "many.tgz: the box counts the members done" wait_for_match 'Members done: +[0-9,]+ of 30,000, ESC stops' 30
tmux_type Escape
check "many.tgz: ESC stops the extraction" wait_for 'Extraction stopped:' 30
stopped_at="$(screen_text | grep -oE '[0-9,]+ of 30,000 members extracted, the others not' | head -n 1)"
landed="${stopped_at%% of*}"
landed="${landed//,/}"
count_landed() { find "$drive/many" -type f 2>/dev/null | wc -l; }
check "many.tgz: some were extracted, not all (${landed:-none})" test "${landed:-0}" -gt 0 -a "${landed:-0}" -lt 30000
check "many.tgz: exactly those landed" test "$(count_landed)" = "${landed:-0}"
tmux_type Space
check "many.tgz: the others are named" wait_for "of $((30000 - ${landed:-0})) members." 10
check "many.tgz: each because of the stop" wait_for 'the extraction was stopped before it' 2
tmux_type Space
check "many.tgz: the window is back" wait_gone 'members not extracted' 5
# A sample of what landed, each file whole.
whole() {
  local f n want r
  for f in $(find "$drive/many" -type f | head -n 200); do
    n="${f##*/m}"
    n="$((10#${n%.txt}))"
    want=""
    for ((r = 0; r <= n % 7; r++)); do want+="member $n"$'\n'; done
    [ "$(cat "$f"; echo x)" = "${want}x" ] || { echo "not whole: $f" >&2; return 1; }
  done
}
check "many.tgz: what landed is whole" whole
check "many.tgz: no private directory stays" no_private_dirs "$drive"
check "many.tgz: ESC and F10 end kivo well" leave_kivo
finish
