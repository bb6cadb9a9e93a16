#!/usr/bin/env python3
"""The whole desktop from KWin's ScreenShot2 interface (allowed to any caller when
KWIN_SCREENSHOT_NO_PERMISSION_CHECKS is set), written as a PNG.
Usage: kwin_screenshot.py OUT.png"""
import os
import struct
import sys
import zlib

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def main() -> int:
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    fds.append(write_end)
    os.close(write_end)
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
        GLib.Variant("(a{sv}h)", ({"include-cursor": GLib.Variant("b", False)}, 0)),
        GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 10000, fds, None)
    meta = reply.unpack()[0]
    fds = None
    width, height, stride = meta["width"], meta["height"], meta["stride"]
    data = bytearray()
    # Bounded by the image the reply announced.
    limit = stride * height
    with os.fdopen(read_end, "rb") as pipe:
        while len(data) < limit:
            chunk = pipe.read(min(1 << 20, limit - len(data)))
            if not chunk:
                break
            data += chunk
    if len(data) < limit:
        print(f"kwin_screenshot: {len(data)} of {limit} bytes", file=sys.stderr)
        return 1
    # QImage's ARGB32 formats keep B, G, R, A in memory on little-endian machines.
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        out = rgb[y * width * 3:(y + 1) * width * 3]
        out[0::3] = row[2::4]
        out[1::3] = row[1::4]
        out[2::3] = row[0::4]
        rgb[y * width * 3:(y + 1) * width * 3] = out
    rows = b"".join(b"\0" + bytes(rgb[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(sys.argv[1], "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))
    print(f"{width} {height} format {meta.get('format')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
