#!/bin/bash
# Makes a small seed corpus for the reader fuzzers with the real archivers:
#   fuzz/make_seeds.sh OUTDIR   ->  OUTDIR/zip/*, OUTDIR/arc/*, OUTDIR/libarchive/*
set -euo pipefail
out=$(realpath -m "${1:?usage: make_seeds.sh OUTDIR}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/zip" "$out/arc" "$out/libarchive" "$work/in/SUB"
cd "$work/in"
seq 1 400 > num.txt
for _ in $(seq 200); do echo "the quick brown fox"; done > fox.txt
printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' > rep.txt
head -c 300 /dev/urandom > rnd.bin
: > empty.txt
echo hello > SUB/README.TXT
files=(num.txt fox.txt rep.txt rnd.bin empty.txt SUB/README.TXT)

zip -q "$out/zip/deflated.zip" "${files[@]}"
zip -q -0 "$out/zip/stored.zip" "${files[@]}"
zip -q -Z bzip2 "$out/zip/bzip2.zip" num.txt fox.txt
zip -q -fz "$out/zip/zip64.zip" num.txt empty.txt
head -c 200 /dev/zero | tr '\0' c > comment.txt
zip -q -z "$out/zip/comment.zip" rep.txt < comment.txt
zip -q "$work/d.zip" fox.txt && zip -q -d "$work/d.zip" fox.txt && cp "$work/d.zip" "$out/zip/empty.zip"
{ head -c 100 /dev/zero; cat "$out/zip/stored.zip"; } > "$out/zip/front.zip"

arc a "$out/arc/mixed.arc" num.txt fox.txt rep.txt rnd.bin empty.txt < /dev/null > /dev/null
arc aq "$out/arc/squashed.arc" fox.txt num.txt < /dev/null > /dev/null
# A method-1 header (25 bytes, no unpacked size) before an ordinary one.
printf '\x1a\x01OLD.TXT\0\0\0\0\0\0\x04\0\0\0\0\0\0\0\0\0data\x1a\x02NEW.TXT\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x1a\0' \
  > "$out/arc/method1.arc"

# The libarchive formats: tar in each compression, 7z, LHA, ISO 9660, cpio, the RAR fixtures.
la="$out/libarchive"
tar -cf "$la/plain.tar" "${files[@]}"
tar -czf "$la/t.tar.gz" "${files[@]}"
tar -cjf "$la/t.tar.bz2" "${files[@]}"
tar -cJf "$la/t.tar.xz" "${files[@]}"
tar --zstd -cf "$la/t.tar.zst" "${files[@]}"
tar -cZf "$la/t.tar.Z" "${files[@]}"
xz --format=lzma -c "$la/plain.tar" > "$la/t.tar.lzma"
tar --format=pax -cf "$la/pax.tar" "${files[@]}"
ln -s fox.txt link.txt && tar -cf "$la/link.tar" link.txt fox.txt && rm link.txt
7z a -bd -y "$la/t.7z" "${files[@]}" > /dev/null
lha a "$la/t.lzh" num.txt fox.txt rep.txt > /dev/null
genisoimage -quiet -no-pad -R -J -o "$la/t.iso" . 2>/dev/null
printf '%s\n' "${files[@]}" | cpio --quiet -o -H newc > "$la/t.cpio"
printf '%s\n' "${files[@]}" | cpio --quiet -o -H odc > "$la/odc.cpio"
cp "$here/../tests/archive/data/stored.rar" "$here/../tests/archive/data/stored.rar5" "$la/"
echo "seeds: $(ls "$out/zip" | wc -l) zip, $(ls "$out/arc" | wc -l) arc, $(ls "$la" | wc -l) libarchive in $out"
