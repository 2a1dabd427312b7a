#!/usr/bin/env python3
"""Draws the Velbrant icon: a landscape picture whose lower corner dissolves into its hidden bits.

Usage: make_icon.py SIZE OUT.png   (pure Python, no imaging library needed)
"""
import struct
import sys
import zlib


def blend(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def pixel(x, y, n):
    u, v = (x + 0.5) / n, (y + 0.5) / n
    # rounded frame
    r = 0.14
    cx = min(max(u, r), 1 - r)
    cy = min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    border = 0.06
    if u < border or v < border or u > 1 - border or v > 1 - border:
        return (40, 52, 64, 255)
    # sky, sun, two hills
    sky = blend((92, 164, 222), (200, 230, 250), v / 0.6)
    col = sky
    if (u - 0.70) ** 2 + (v - 0.28) ** 2 < 0.011:
        col = (255, 214, 90)
    hill1 = 0.62 - 0.16 * (1 - ((u - 0.30) / 0.45) ** 2)
    hill2 = 0.70 - 0.12 * (1 - ((u - 0.78) / 0.40) ** 2)
    if v > hill1:
        col = blend((74, 150, 72), (40, 100, 48), (v - 0.5) / 0.5)
    if v > hill2:
        col = blend((60, 128, 60), (30, 84, 40), (v - 0.55) / 0.45)
    # the hidden layer: a diagonal band of eight-colour bit cells
    if u + v > 1.22:
        cell = max(1, n // 10)
        i = ((x // cell) * 7 + (y // cell) * 13 + (x // cell) * (y // cell)) % 8
        palette = [(0, 0, 0), (0, 0, 255), (255, 0, 0), (255, 0, 255),
                   (0, 255, 0), (0, 255, 255), (255, 255, 0), (255, 255, 255)]
        bit = palette[i]
        t = min(1.0, (u + v - 1.22) / 0.25)
        col = blend(col, bit, 0.35 + 0.65 * t)
    return col + (255,)


def write_png(path, n, rgb_only):
    rows = bytearray()
    for y in range(n):
        rows.append(0)
        for x in range(n):
            p = pixel(x, y, n)
            if rgb_only:
                # 24-bit colour for the window's picture: transparent corners become the page grey
                rows.extend(blend((239, 239, 239), p[:3], p[3] / 255))
            else:
                rows.extend(p)
    colour_type = 2 if rgb_only else 6
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    size = int(sys.argv[1])
    write_png(sys.argv[2], size, rgb_only=len(sys.argv) > 3 and sys.argv[3] == "--rgb")
