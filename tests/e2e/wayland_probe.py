#!/usr/bin/env python3
"""Reads what the Wayland end-to-end run checks: grim screenshots (binary PPM) and sway's tree.

Usage: wayland_probe.py icon SHOT.ppm BAR_HEIGHT
           the tray icon on the bar: "X Y W H STRONG BACKGROUND", the box of the pixels that differ
           from the bar's own colour, and how many of them stand out from it (a contrast ratio of
           3:1 or more, what text needs to read at a glance); exits 1 when nothing is on the bar
       wayland_probe.py count SHOT.ppm X,Y,W,H RRGGBB
           how many pixels inside the rectangle are close to the colour
       wayland_probe.py standout SHOT.png X,Y,W,H
           inside the rectangle of a PNG screenshot: "STANDOUT BACKGROUND", how many pixels stand out
           (3:1) from the rectangle's commonest colour
       wayland_probe.py changed BEFORE.png AFTER.png X,Y,W,H
           inside the rectangle: "X Y W H", the box of the pixels that differ between the two PNG
           screenshots; exits 1 when none do
       wayland_probe.py window TREE.json
           our window in sway's tree: "X Y W H FLOATING FOCUSED"; exits 1 when there is none
       wayland_probe.py focused TREE.json
           the name of the focused window and its workspace
"""
import json
import struct
import sys
import zlib


def read_ppm(path):
    data = open(path, "rb").read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    return width, height, pixels


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: what compositors' screenshots are."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit(f"{path}: unsupported PNG (depth {depth}, colour type {colour})")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = row
        for x in range(width):
            out += row[x * step:x * step + 3]
    return width, height, bytes(out)


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def icon(path, bar_height):
    width, height, pixels = read_ppm(path)
    rows = range(min(bar_height, height))
    counts = {}
    for y in rows:
        for x in range(width):
            i = (y * width + x) * 3
            p = tuple(pixels[i:i + 3])
            counts[p] = counts.get(p, 0) + 1
    background = max(counts, key=counts.get)
    xs, ys, strong = [], [], 0
    for y in rows:
        for x in range(width):
            i = (y * width + x) * 3
            p = tuple(pixels[i:i + 3])
            if max(abs(a - b) for a, b in zip(p, background)) > 12:
                xs.append(x)
                ys.append(y)
                if contrast(p, background) >= 3.0:
                    strong += 1
    if not xs:
        return 1
    bg = "%02X%02X%02X" % background
    print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, strong, bg)
    return 0


def standout(path, rect):
    width, height, pixels = read_png(path)
    x0, y0, w, h = (int(v) for v in rect.split(","))
    inside = [tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
              for y in range(max(0, y0), min(height, y0 + h)) for x in range(max(0, x0), min(width, x0 + w))]
    counts = {}
    for p in inside:
        counts[p] = counts.get(p, 0) + 1
    background = max(counts, key=counts.get)
    n = sum(k for p, k in counts.items() if contrast(p, background) >= 3.0)
    print(n, "%02X%02X%02X" % background)
    return 0


def changed(before_path, after_path, rect):
    width, height, before = read_png(before_path)
    if read_png(after_path)[:2] != (width, height):
        raise SystemExit("the screenshots differ in size")
    after = read_png(after_path)[2]
    x0, y0, w, h = (int(v) for v in rect.split(","))
    xs, ys = [], []
    for y in range(max(0, y0), min(height, y0 + h)):
        row = y * width * 3
        for x in range(max(0, x0), min(width, x0 + w)):
            i = row + x * 3
            if before[i:i + 3] != after[i:i + 3]:
                xs.append(x)
                ys.append(y)
    if not xs:
        return 1
    print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    return 0


def count(path, rect, hexcolor):
    width, height, pixels = read_ppm(path)
    x0, y0, w, h = (int(v) for v in rect.split(","))
    want = tuple(int(hexcolor[i:i + 2], 16) for i in (0, 2, 4))
    n = 0
    for y in range(max(0, y0), min(height, y0 + h)):
        for x in range(max(0, x0), min(width, x0 + w)):
            i = (y * width + x) * 3
            if all(abs(a - b) <= 24 for a, b in zip(pixels[i:i + 3], want)):
                n += 1
    print(n)
    return 0


def nodes(node, workspace=None):
    if node.get("type") == "workspace":
        workspace = node.get("name")
    yield node, workspace
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from nodes(child, workspace)


def ours(node):
    props = node.get("window_properties") or {}
    return node.get("app_id") == "com.quorvane.app" or props.get("class", "").lower() == "quorvane"


def window(path):
    tree = json.load(open(path))
    for node, _ in nodes(tree):
        if ours(node) and node.get("visible", True):
            r = node["rect"]
            print(r["x"], r["y"], r["width"], r["height"],
                  "floating" if node.get("type") == "floating_con" else "tiled",
                  "focused" if node.get("focused") else "unfocused")
            return 0
    return 1


def focused(path):
    tree = json.load(open(path))
    for node, workspace in nodes(tree):
        if node.get("focused"):
            print(node.get("app_id") or (node.get("window_properties") or {}).get("class") or node.get("name"),
                  workspace)
            return 0
    return 1


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    command, args = sys.argv[1], sys.argv[2:]
    if command == "icon":
        return icon(args[0], int(args[1]))
    if command == "standout":
        return standout(*args)
    if command == "count":
        return count(*args)
    if command == "changed":
        return changed(*args)
    if command == "window":
        return window(args[0])
    if command == "focused":
        return focused(args[0])
    raise SystemExit(__doc__)


sys.exit(main())
