#!/usr/bin/env python3
"""Renders a terminal capture with colour codes (tmux capture-pane -e -p) to a PNG.

    ansi_png.py FONT.psf[.gz] CAPTURE OUTPUT.png [COLUMNS ROWS]

FONT is a Linux console font (PSF 1 or 2 with a Unicode table, for example
/usr/share/consolefonts/FullGreek-VGA16.psf.gz from console-setup-linux). Only the
Python standard library is used. Colours are those of a VGA text screen.
"""
import gzip
import re
import struct
import sys
import zlib

VGA = [(0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
       (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
       (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
       (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
DEFAULT_FG, DEFAULT_BG = 7, 0


def colour_256(n):
    if n < 16:
        return VGA[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[(n // 6) % 6], steps[n % 6])
    v = 8 + 10 * (n - 232)
    return (v, v, v)


def load_font(path):
    """Returns (width, height, {codepoint: rows of bits}) from a PSF font."""
    data = open(path, 'rb').read()
    if data[:2] == b'\x1f\x8b':
        data = gzip.decompress(data)
    glyphs, table = [], {}
    if data[:2] == b'\x36\x04':  # PSF 1
        mode, height = data[2], data[3]
        width, count, pos = 8, 512 if mode & 1 else 256, 4
        glyphs = [data[pos + i * height:pos + (i + 1) * height] for i in range(count)]
        pos += count * height
        if mode & 6:
            for i in range(count):
                while pos + 1 < len(data):
                    (u,) = struct.unpack_from('<H', data, pos)
                    pos += 2
                    if u == 0xFFFF:
                        break
                    if u != 0xFFFE:
                        table.setdefault(u, i)
    elif data[:4] == b'\x72\xb5\x4a\x86':  # PSF 2
        _, header, flags, count, size, height, width = struct.unpack_from('<7I', data, 4)
        glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
        pos = header + count * size
        if flags & 1:
            for i in range(count):
                end = data.index(b'\xff', pos)
                entry = data[pos:end].split(b'\xfe')[0]
                for ch in entry.decode('utf-8', 'replace'):
                    table.setdefault(ord(ch), i)
                pos = end + 1
    else:
        sys.exit(f'{path}: not a PSF font')
    if not table:
        table = {i: i for i in range(len(glyphs))}
    row_bytes = (width + 7) // 8
    font = {}
    for cp, i in table.items():
        g = glyphs[i]
        font[cp] = [int.from_bytes(g[r * row_bytes:(r + 1) * row_bytes], 'big') >> (row_bytes * 8 - width)
                    for r in range(height)]
    return width, height, font


def parse(text, cols, rows):
    """Returns rows x cols cells (char, fg rgb, bg rgb, underline)."""
    blank = (' ', VGA[DEFAULT_FG], VGA[DEFAULT_BG], False)
    grid = [[blank] * cols for _ in range(rows)]
    state = dict(fg=None, bg=None, bold=False, reverse=False, underline=False)

    def reset():
        state.update(fg=None, bg=None, bold=False, reverse=False, underline=False)

    def colours():
        fg, bg = state['fg'], state['bg']
        if fg is None:
            fg = DEFAULT_FG
        if bg is None:
            bg = DEFAULT_BG
        if isinstance(fg, int) and fg < 8 and state['bold']:
            fg += 8  # bold shows as the bright colour, as on a VGA screen
        fg = colour_256(fg) if isinstance(fg, int) else fg
        bg = colour_256(bg) if isinstance(bg, int) else bg
        return (bg, fg) if state['reverse'] else (fg, bg)

    def sgr(params):
        ps = [int(p) if p else 0 for p in params.split(';')] if params else [0]
        i = 0
        while i < len(ps):
            p = ps[i]
            if p == 0:
                reset()
            elif p == 1:
                state['bold'] = True
            elif p == 22:
                state['bold'] = False
            elif p == 4:
                state['underline'] = True
            elif p == 24:
                state['underline'] = False
            elif p == 7:
                state['reverse'] = True
            elif p == 27:
                state['reverse'] = False
            elif 30 <= p <= 37:
                state['fg'] = p - 30
            elif 90 <= p <= 97:
                state['fg'] = p - 90 + 8
            elif p == 39:
                state['fg'] = None
            elif 40 <= p <= 47:
                state['bg'] = p - 40
            elif 100 <= p <= 107:
                state['bg'] = p - 100 + 8
            elif p == 49:
                state['bg'] = None
            elif p in (38, 48) and i + 1 < len(ps):
                key = 'fg' if p == 38 else 'bg'
                if ps[i + 1] == 5 and i + 2 < len(ps):
                    state[key] = ps[i + 2]
                    i += 2
                elif ps[i + 1] == 2 and i + 4 < len(ps):
                    state[key] = tuple(ps[i + 2:i + 5])
                    i += 4
            i += 1

    token = re.compile(r'\x1b\[([0-9;]*)([A-Za-z])|\x1b[()][0-9A-Za-z]|\x1b.|(.)', re.S)
    for r, line in enumerate(text.split('\n')[:rows]):
        c = 0
        for m in token.finditer(line):
            if m.group(2) == 'm':
                sgr(m.group(1))
            elif m.group(3) is not None and m.group(3) != '\r' and c < cols:
                fg, bg = colours()
                grid[r][c] = (m.group(3), fg, bg, state['underline'])
                c += 1
    return grid


def render(grid, width, height, font):
    fallback = font.get(ord('?'), [0] * height)
    rows, cols = len(grid), len(grid[0])
    out = bytearray()
    for r in range(rows):
        for y in range(height):
            out.append(0)  # PNG filter: none
            for c in range(cols):
                ch, fg, bg, underline = grid[r][c]
                bits = font.get(ord(ch), fallback)[y]
                if underline and y == height - 1:
                    bits = (1 << width) - 1
                for x in range(width):
                    out.extend(fg if bits & (1 << (width - 1 - x)) else bg)
    return cols * width, rows * height, bytes(out)


def write_png(path, w, h, raw):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def main():
    if len(sys.argv) not in (4, 6):
        sys.exit(__doc__)
    cols, rows = (int(sys.argv[4]), int(sys.argv[5])) if len(sys.argv) == 6 else (80, 25)
    width, height, font = load_font(sys.argv[1])
    text = open(sys.argv[2], encoding='utf-8', errors='replace').read()
    write_png(sys.argv[3], *render(parse(text, cols, rows), width, height, font))


if __name__ == '__main__':
    main()
