#!/usr/bin/env python3
"""Draws the house-ad posters (content/textures/houseads/*.png) from shapes.

    python3 scripts/make-house-ad-pictures.py

Only the standard library: the pictures are plain RGBA pixels written as PNG.
The titles are not in the pictures; the house-ad popup writes them over.
"""
import math
import os
import struct
import zlib

W, H = 640, 320
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "textures", "houseads")


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def canvas(top, bottom):
    rows = []
    for y in range(H):
        t = y / (H - 1)
        c = [int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)]
        rows.append(bytearray(c + [255]) * W)
    return rows


def rect(px, x0, y0, x1, y1, color):
    for y in range(max(0, y0), min(H, y1)):
        row = px[y]
        for x in range(max(0, x0), min(W, x1)):
            row[4 * x:4 * x + 4] = bytes(color + [255])


def disc(px, cx, cy, r, color):
    for y in range(max(0, cy - r), min(H, cy + r + 1)):
        for x in range(max(0, cx - r), min(W, cx + r + 1)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                px[y][4 * x:4 * x + 4] = bytes(color + [255])


def convoy():
    px = canvas([236, 170, 92], [250, 222, 160])
    disc(px, 500, 80, 44, [255, 240, 200])
    for i in range(0, W, 1):  # dunes
        h = int(40 + 18 * math.sin(i / 47.0) + 10 * math.sin(i / 13.0))
        rect(px, i, H - 120 - h, i + 1, H, [214, 160, 96])
    rect(px, 0, H - 90, W, H - 40, [92, 84, 76])  # road
    for x in range(0, W, 60):
        rect(px, x + 10, H - 67, x + 40, H - 63, [240, 220, 120])
    for i, x in enumerate((60, 250, 440)):  # trucks
        body = [[86, 98, 60], [70, 82, 50], [96, 106, 66]][i]
        rect(px, x, H - 140, x + 120, H - 90, body)
        rect(px, x + 120, H - 125, x + 160, H - 90, [60, 70, 44])
        rect(px, x + 130, H - 120, x + 150, H - 105, [150, 190, 210])
        for wx in (x + 20, x + 95, x + 140):
            disc(px, wx, H - 88, 12, [30, 30, 30])
    return px


def skyline():
    px = canvas([14, 20, 48], [70, 60, 110])
    for i in range(60):  # stars
        x, y = (i * 97) % W, (i * 53) % 150
        rect(px, x, y, x + 2, y + 2, [240, 240, 255])
    disc(px, 110, 70, 30, [230, 230, 210])
    x = 0
    k = 0
    while x < W:  # city
        w = 40 + (k * 37) % 50
        h = 90 + (k * 71) % 130
        rect(px, x, H - h, x + w - 4, H, [24, 26, 40])
        for wy in range(H - h + 12, H - 10, 18):
            for wx in range(x + 6, x + w - 12, 12):
                if (wx + wy + k) % 3:
                    rect(px, wx, wy, wx + 5, wy + 8, [250, 210, 110])
        x += w
        k += 1
    rect(px, 380, 96, 500, 126, [40, 52, 36])  # helicopter
    rect(px, 490, 104, 580, 114, [40, 52, 36])
    rect(px, 330, 86, 560, 90, [20, 20, 20])
    rect(px, 436, 90, 442, 96, [20, 20, 20])
    rect(px, 392, 102, 420, 116, [150, 200, 230])
    return px


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "convoy.png"), convoy())
    png(os.path.join(OUT, "skyline.png"), skyline())
    print("wrote", os.path.normpath(OUT))
