#!/usr/bin/env python3
"""Turns an X window dump (xwd, 24 or 32 bits per pixel, TrueColor) into a PNG.
Run: xwd -id WINDOW | python3 scripts/xwd-to-png.py out.png
"""
import struct
import sys
import zlib


def main():
    data = sys.stdin.buffer.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    if version != 7:
        sys.exit("xwd-to-png: not an xwd dump of version 7")
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    colours = fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit("xwd-to-png: %d bits per pixel are not handled" % bits_per_pixel)
    pixel_bytes = bits_per_pixel // 8
    start = header_size + 12 * colours
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]
    rows = bytearray()
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * pixel_bytes]
        rows.append(0)
        for x in range(width):
            chunk = line[x * pixel_bytes:(x + 1) * pixel_bytes]
            if pixel_bytes == 3:
                chunk += b"\0"
            value = struct.unpack(order + "I", chunk)[0]
            rows.extend((value >> s) & 0xFF for s in shifts)

    def png_chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(sys.argv[1], "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
                  png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + png_chunk(b"IEND", b""))


main()
