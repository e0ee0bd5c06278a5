#!/usr/bin/env python3
"""Draws desktop/tsccalc.png: the application icon, 32 × 32 in a 16-colour palette —
a red current peak over a temperature axis on a pale panel.
Run: python3 scripts/make-icon.py desktop/tsccalc.png
"""
import math
import struct
import sys
import zlib

PALETTE = [
    (0xF0, 0xF0, 0xF0),  # 0 panel
    (0x00, 0x00, 0x00),  # 1 axes
    (0xFF, 0x00, 0x00),  # 2 curve
    (0x80, 0x00, 0x00),  # 3 curve shade
    (0xFF, 0xFF, 0xFF),  # 4 highlight
    (0x80, 0x80, 0x80),  # 5 frame
    (0xC0, 0xC0, 0xC0),  # 6 grid
    (0x00, 0x00, 0x80),  # 7 tick
    (0xFF, 0xC0, 0xC0),  # 8 area under the curve
] + [(0, 0, 0)] * 7


def draw():
    size = 32
    px = [[0] * size for _ in range(size)]
    for i in range(size):  # frame
        px[0][i] = px[size - 1][i] = px[i][0] = px[i][size - 1] = 5
    for y in (8, 16):  # grid
        for x in range(5, 30, 2):
            px[y][x] = 6
    # first-order TSC peak: rises slowly, falls fast after the maximum
    top, base = 4, 26
    for x in range(5, 30):
        t = (x - 5) / 24.0
        u = (t - 0.68) / 0.14
        h = math.exp(u - math.exp(u)) / math.exp(-1)  # asymmetric, maximum 1 at t = 0.68
        y = round(base - h * (base - top))
        for yy in range(y + 1, base):
            px[yy][x] = 8
        px[y][x] = 2
        if y + 1 < base:
            px[y + 1][x] = 3
    for x in range(3, 30):  # temperature axis
        px[base][x] = 1
    for y in range(3, base + 1):  # current axis
        px[y][4] = 1
    for x in range(8, 30, 6):  # ticks
        px[base + 1][x] = 7
    return px


def png(px):
    rows = b""
    for row in px:
        line = bytearray([0])
        for i in range(0, len(row), 2):
            line.append((row[i] << 4) | row[i + 1])
        rows += bytes(line)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", len(px[0]), len(px), 4, 3, 0, 0, 0)
    plte = b"".join(bytes(c) for c in PALETTE)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


with open(sys.argv[1], "wb") as out:
    out.write(png(draw()))
