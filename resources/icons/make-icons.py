#!/usr/bin/env python3
"""Draws Telvane's application icon as PNG files beside this script, one per usual size.

The picture: a white envelope with its flap closed by a red seal, on a rounded navy tile, with a
small gold report tick in the corner (the program's report requests). The shapes are described in
a 1x1 square and sampled 4x4 times per pixel, so every size is drawn from the same geometry with
smooth edges. Only the standard library is used. Run it again after changing the picture:
    python3 resources/icons/make-icons.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SUB = 4  # samples per pixel along each axis

NAVY_TOP = (30, 64, 140)
NAVY_BOTTOM = (12, 32, 88)
PAPER = (250, 250, 246)
PAPER_SHADE = (214, 220, 232)
FOLD = (120, 136, 170)
SEAL = (196, 32, 36)
SEAL_RIM = (128, 16, 20)
GOLD = (250, 196, 40)


def rounded_rect(x, y, x0, y0, x1, y1, r):
    """True when (x, y) lies in the rectangle with corners rounded by radius r."""
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def near_segment(x, y, ax, ay, bx, by, w):
    """True when (x, y) lies within w/2 of the segment from a to b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# Geometry in the unit square (y grows downwards).
ENV = (0.14, 0.28, 0.86, 0.76)  # envelope body
FLAP_TIP = (0.50, 0.56)
SEAL_C, SEAL_R = (0.50, 0.56), 0.085
TICK = ((0.66, 0.20), (0.73, 0.27), (0.86, 0.12))


def sample(x, y, px):
    """The colour and coverage (0 or 1) of one sample; px is one pixel's width in the unit square."""
    if not rounded_rect(x, y, 0.02, 0.02, 0.98, 0.98, 0.18):
        return None
    line = max(0.035, 1.6 * px)  # lines stay at least about a pixel and a half wide
    # The tick is drawn over everything, with a dark edge so it reads on the paper and the tile.
    for (ax, ay), (bx, by) in zip(TICK, TICK[1:]):
        if near_segment(x, y, ax, ay, bx, by, line * 1.9):
            return GOLD
    for (ax, ay), (bx, by) in zip(TICK, TICK[1:]):
        if near_segment(x, y, ax, ay, bx, by, line * 1.9 + 2.2 * px):
            return NAVY_BOTTOM
    d = math.hypot(x - SEAL_C[0], y - SEAL_C[1])
    if d <= SEAL_R:
        return SEAL if d <= SEAL_R - max(0.015, px) else SEAL_RIM
    x0, y0, x1, y1 = ENV
    if x0 <= x <= x1 and y0 <= y <= y1:
        if near_segment(x, y, x0, y0, FLAP_TIP[0], FLAP_TIP[1], line) or near_segment(
            x, y, x1, y0, FLAP_TIP[0], FLAP_TIP[1], line
        ):
            return FOLD
        # The lower half is shaded a little: the envelope's front below the flap.
        below_flap = y > y0 + (FLAP_TIP[1] - y0) * (1 - abs(x - 0.5) / (0.5 - x0))
        return PAPER_SHADE if below_flap else PAPER
    return mix(NAVY_TOP, NAVY_BOTTOM, y)


def draw(size):
    rows = []
    px = 1.0 / size
    for j in range(size):
        row = bytearray()
        for i in range(size):
            r = g = b = a = 0.0
            for sj in range(SUB):
                for si in range(SUB):
                    c = sample((i + (si + 0.5) / SUB) * px, (j + (sj + 0.5) / SUB) * px, px)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / (SUB * SUB))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    for size in SIZES:
        write_png(os.path.join(HERE, "telvane-%d.png" % size), size, draw(size))


if __name__ == "__main__":
    main()
