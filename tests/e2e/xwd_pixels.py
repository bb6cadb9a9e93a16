#!/usr/bin/env python3
"""Counts the pixels of an X window dump (xwd -silent) that are close to given colours.

Usage: xwd_pixels.py DUMP [--rect X,Y,W,H] RRGGBB [RRGGBB ...]
       xwd_pixels.py DUMP --png OUT.png
       xwd_pixels.py DUMP --standout
Prints one line per colour: "RRGGBB COUNT", then "total COUNT"; with --rect only the pixels inside
that rectangle count. --png writes the dump as a PNG instead. --standout prints "BACKGROUND RRGGBB STANDOUT N": the dump's
commonest colour, and how many pixels stand out from it at a contrast ratio of 3:1 or more (what
a shape needs to read at a glance).
Only the TrueColor dumps of 24 or 32 bits per pixel that Xvfb writes are read; anything else is an
error.
"""
import struct
import sys
import zlib


def read_dump(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    (header_size, _version, _format, depth, width, height, _xoffset, byte_order, _unit, _bit_order, _pad,
     bits_per_pixel, bytes_per_line, visual_class, red_mask, green_mask, blue_mask, _bits_per_rgb,
     _colormap_entries, ncolors, _ww, _wh, _wx, _wy, _border) = header
    if visual_class not in (4, 5) or bits_per_pixel not in (24, 32) or depth < 24:
        raise SystemExit(f"unsupported dump: class {visual_class}, {bits_per_pixel} bpp, depth {depth}")
    offset = header_size + ncolors * 12
    order = "little" if byte_order == 0 else "big"
    step = bits_per_pixel // 8
    pixels = []
    for y in range(height):
        row = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        for x in range(0, len(row), step):
            value = int.from_bytes(row[x:x + step], order)
            pixels.append(((value & red_mask) >> shift(red_mask), (value & green_mask) >> shift(green_mask),
                           (value & blue_mask) >> shift(blue_mask)))
    return width, height, pixels


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for r, g, b in pixels[y * width:(y + 1) * width]:
            raw += bytes((r, g, b))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        out.write(chunk(b"IEND", b""))


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def standout(pixels):
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    background = max(counts, key=counts.get)
    lb = luminance(background)
    n = 0
    for p, k in counts.items():
        hi, lo = sorted((luminance(p), lb), reverse=True)
        if (hi + 0.05) / (lo + 0.05) >= 3.0:
            n += k
    print("BACKGROUND %02X%02X%02X STANDOUT %d" % (background + (n,)))


def shift(mask):
    return (mask & -mask).bit_length() - 1


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    width, height, pixels = read_dump(sys.argv[1])
    args = sys.argv[2:]
    if args[0] == "--png":
        write_png(args[1], width, height, pixels)
        return
    if args[0] == "--standout":
        standout(pixels)
        return
    if args[0] == "--rect":
        x0, y0, w, h = (int(v) for v in args[1].split(","))
        pixels = [pixels[y * width + x] for y in range(max(0, y0), min(height, y0 + h))
                  for x in range(max(0, x0), min(width, x0 + w))]
        args = args[2:]
    for hexcolor in args:
        want = tuple(int(hexcolor[i:i + 2], 16) for i in (0, 2, 4))
        near = sum(1 for p in pixels if all(abs(a - b) <= 24 for a, b in zip(p, want)))
        print(hexcolor, near)
    print("total", len(pixels))


main()
