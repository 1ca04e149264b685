#!/usr/bin/env python3
"""Writes the two RAR fixtures of the archive tests (Debian has no RAR packer):

  stored.rar   RAR 1.5-4.x format    stored.rar5  RAR 5 format

Both hold, stored (method 0, no compression), the members
  README.TXT       b"kivo reads RAR archives.\n"
  DOCS/            a directory
  DOCS/NOTES.TXT   b"stored, not packed\n" * 3
made on Unix, dated 2024-05-17 12:30:00. Run once from this directory:
  python3 make_rar.py
"""
import struct
import zlib

MEMBERS = [
    ("README.TXT", b"kivo reads RAR archives.\n"),
    ("DOCS/", None),
    ("DOCS/NOTES.TXT", b"stored, not packed\n" * 3),
]
DOS_TIME = ((2024 - 1980) << 25) | (5 << 21) | (17 << 16) | (12 << 11) | (30 << 5)
UNIX_TIME = 1715949000  # 2024-05-17 12:30:00 UTC


def rar4():
    def block(head_type, flags, body):
        rest = struct.pack("<BHH", head_type, flags, 7 + len(body)) + body
        return struct.pack("<H", zlib.crc32(rest) & 0xFFFF) + rest

    out = b"Rar!\x1a\x07\x00"
    out += block(0x73, 0, b"\0" * 6)  # main header: two reserved fields
    for name, data in MEMBERS:
        is_dir = data is None
        data = data or b""
        name_bytes = name.rstrip("/").encode()
        flags = 0x8000 | (0xE0 if is_dir else 0)  # long block; dictionary bits 111: a directory
        mode = 0o40755 if is_dir else 0o100644
        body = struct.pack("<IIBIIBBHI", len(data), len(data), 3, zlib.crc32(data), DOS_TIME, 20, 0x30,
                           len(name_bytes), mode) + name_bytes
        out += block(0x74, flags, body) + data
    out += block(0x7B, 0x4000, b"")  # end of archive
    return out


def vint(n):
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def rar5():
    def block(fields):
        # The size counts the header from its type on; the CRC covers the size and the rest.
        sized = vint(len(fields)) + fields
        return struct.pack("<I", zlib.crc32(sized)) + sized

    out = b"Rar!\x1a\x07\x01\x00"
    out += block(vint(1) + vint(0) + vint(0))  # main header: no flags, no archive flags
    for name, data in MEMBERS:
        is_dir = data is None
        data = data or b""
        name_bytes = name.rstrip("/").encode()
        file_flags = (0x01 if is_dir else 0) | 0x02 | 0x04  # directory, mtime, CRC32
        mode = 0o40755 if is_dir else 0o100644
        fields = vint(2) + vint(0x02) + vint(len(data))  # file header with a data area
        fields += vint(file_flags) + vint(len(data)) + vint(mode)
        fields += struct.pack("<II", UNIX_TIME, zlib.crc32(data))
        fields += vint(0) + vint(1) + vint(len(name_bytes)) + name_bytes  # stored, version 0; Unix
        out += block(fields) + data
    out += block(vint(5) + vint(0) + vint(0))  # end of archive
    return out


if __name__ == "__main__":
    with open("stored.rar", "wb") as f:
        f.write(rar4())
    with open("stored.rar5", "wb") as f:
        f.write(rar5())
