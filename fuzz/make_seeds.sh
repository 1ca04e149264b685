#!/bin/bash
# Makes a small seed corpus for the reader fuzzers with the real archivers:
#   fuzz/make_seeds.sh OUTDIR   ->  OUTDIR/zip/*, OUTDIR/arc/*
set -euo pipefail
out=$(realpath -m "${1:?usage: make_seeds.sh OUTDIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/zip" "$out/arc" "$work/in/SUB"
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
echo "seeds: $(ls "$out/zip" | wc -l) zip, $(ls "$out/arc" | wc -l) arc in $out"
