#!/usr/bin/env python3
"""Draws the application icon — a red current peak over a temperature axis on a pale
panel — as desktop/tsccalc.png, 32 × 32 in a 16-colour palette (the window's icon), and as
desktop/tsccalc.svg, the same picture in vectors on the same 32-unit grid (the menu's icon,
also rendered to larger PNGs at build time).
Run: python3 scripts/make-icon.py desktop/tsccalc.png desktop/tsccalc.svg
With --fit, tscfit's variant as a PNG alone: the same panel and axes, three peaks in the
fit chart's blue, green and orange under their red sum, and black measured points on it.
Run: python3 scripts/make-icon.py --fit desktop/tscfit.png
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

# tscfit's: the same nine, then the fit chart's first three peak colours.
FIT_PALETTE = PALETTE[:9] + [
    (0x1F, 0x77, 0xB4),  # 9 first peak
    (0x2C, 0xA0, 0x2C),  # 10 second peak
    (0xFF, 0x7F, 0x0E),  # 11 third peak
] + [(0, 0, 0)] * 4


TOP, BASE = 4, 26


def draw_axes(px, base):
    """The temperature axis along `base`, the current axis at x = 4, and the ticks below."""
    for x in range(3, 30):
        px[base][x] = 1
    for y in range(3, base + 1):
        px[y][4] = 1
    for x in range(8, 30, 6):
        px[base + 1][x] = 7


def peak(x):
    """The curve's height above the axis at column x (5 to 29), 0 to 1."""
    t = (x - 5) / 24.0
    u = (t - 0.68) / 0.14
    return math.exp(u - math.exp(u)) / math.exp(-1)  # asymmetric, maximum 1 at t = 0.68


def draw():
    size = 32
    px = [[0] * size for _ in range(size)]
    for i in range(size):  # frame
        px[0][i] = px[size - 1][i] = px[i][0] = px[i][size - 1] = 5
    for y in (8, 16):  # grid
        for x in range(5, 30, 2):
            px[y][x] = 6
    # first-order TSC peak: rises slowly, falls fast after the maximum
    top, base = TOP, BASE
    for x in range(5, 30):
        h = peak(x)
        y = round(base - h * (base - top))
        for yy in range(y + 1, base):
            px[yy][x] = 8
        px[y][x] = 2
        if y + 1 < base:
            px[y + 1][x] = 3
    draw_axes(px, base)
    return px


def fit_peak(t, centre, width):
    """First-order shape: rises slowly, falls fast after the maximum 1 at t = centre."""
    u = (t - centre) / width
    return math.exp(u - math.exp(u)) / math.exp(-1)


def draw_fit():
    size = 32
    px = [[0] * size for _ in range(size)]
    for i in range(size):  # frame
        px[0][i] = px[size - 1][i] = px[i][0] = px[i][size - 1] = 5
    top, base = 4, 26
    peaks = [(0.25, 0.08, 0.55, 9), (0.52, 0.09, 0.85, 10), (0.78, 0.08, 0.45, 11)]

    def line(height_at, colour):
        """A curve through every column, steep parts joined vertically."""
        previous = None
        for x in range(5, 30):
            y = max(top, round(base - min(height_at((x - 5) / 24.0), 1.0) * (base - top)))
            ys = [y] if previous is None else range(min(y, previous), max(y, previous) + 1)
            for yy in ys:
                if yy < base:
                    px[yy][x] = colour
            previous = y

    for centre, width, height, colour in peaks:  # each peak in its colour
        line(lambda t, c=centre, w=width, h=height: h * fit_peak(t, c, w), colour)
    line(lambda t: sum(h * fit_peak(t, c, w) for c, w, h, _ in peaks), 2)  # their sum in red
    for x in range(6, 30, 3):  # measured points on the sum
        t = (x - 5) / 24.0
        h = sum(hh * fit_peak(t, c, w) for c, w, hh, _ in peaks)
        y = max(top, round(base - min(h, 1.0) * (base - top)))
        if y < base:
            px[y][x] = 1
    draw_axes(px, base)
    return px


def png(px, palette=PALETTE):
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
    plte = b"".join(bytes(c) for c in palette)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def svg():
    """The pixel picture's shapes, each pixel (x, y) the unit square at x, y."""
    def colour(i):
        return "#%02X%02X%02X" % PALETTE[i]

    steps = [5 + i / 8.0 for i in range(0, 24 * 8 + 1)]
    curve = [(x + 0.5, BASE - peak(x) * (BASE - TOP) + 0.5) for x in steps]
    line = " ".join("%.3f,%.3f" % p for p in curve)
    area = "5,%d %s 30,%d" % (BASE, line, BASE)
    shade = " ".join("%.3f,%.3f" % (x, y + 1) for x, y in curve)
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
        '<rect width="32" height="32" fill="%s"/>' % colour(0),
        '<rect x="0.5" y="0.5" width="31" height="31" fill="none" stroke="%s"/>' % colour(5),
    ]
    for y in (8, 16):
        parts.append('<path d="M5,%g H30" stroke="%s" stroke-dasharray="1 1"/>'
                     % (y + 0.5, colour(6)))
    parts += [
        '<polygon points="%s" fill="%s"/>' % (area, colour(8)),
        '<polyline points="%s" fill="none" stroke="%s" stroke-width="1"/>' % (shade, colour(3)),
        '<polyline points="%s" fill="none" stroke="%s" stroke-width="1.2" '
        'stroke-linejoin="round"/>' % (line, colour(2)),
        '<path d="M3,%g H30 M4.5,3 V%d" stroke="%s"/>' % (BASE + 0.5, BASE + 1, colour(1)),
    ]
    for x in range(8, 30, 6):
        parts.append('<rect x="%d" y="%d" width="1" height="1" fill="%s"/>'
                     % (x, BASE + 1, colour(7)))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


if sys.argv[1] == "--fit":
    with open(sys.argv[2], "wb") as out:
        out.write(png(draw_fit(), FIT_PALETTE))
    sys.exit(0)
with open(sys.argv[1], "wb") as out:
    out.write(png(draw()))
if len(sys.argv) > 2:
    with open(sys.argv[2], "w") as out:
        out.write(svg())
