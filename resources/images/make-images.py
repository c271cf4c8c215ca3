#!/usr/bin/env python3
"""Draws the program's bitmaps and cursor as small PNG files beside this script.

One style throughout: 16-colour palette, black outlines, light from the top left. Each image strip's
transparent colour is magenta, its top-left pixel; the toolbar glyphs sit on button-face grey.
Only the standard library is used (zlib for the PNG data). Run it again after changing a picture:
    python3 resources/images/make-images.py
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The palette.
T = (255, 0, 255)  # transparent (magenta)
K = (0, 0, 0)
W = (255, 255, 255)
G = (192, 192, 192)  # light grey, also the toolbar's button face
D = (128, 128, 128)  # dark grey
Y = (255, 255, 0)
O = (128, 128, 0)  # dark yellow
B = (0, 0, 128)  # navy
L = (0, 0, 255)  # blue
C = (0, 128, 128)  # teal
A = (0, 255, 255)  # cyan
R = (128, 0, 0)  # maroon
E = (255, 0, 0)  # red
N = (0, 128, 0)  # green
S = (255, 224, 192)  # skin


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]
        self.ox, self.oy = 0, 0

    def at(self, ox, oy):
        """Sets the origin for the following drawing (the cell being drawn)."""
        self.ox, self.oy = ox, oy
        return self

    def set(self, x, y, c):
        x += self.ox
        y += self.oy
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def box(self, x0, y0, x1, y1, inside, outline=K):
        self.fill(x0, y0, x1, y1, inside)
        self.rect(x0, y0, x1, y1, outline)

    def hline(self, x0, x1, y, c):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(-r, r + 1):
            for x in range(-r, r + 1):
                if x * x + y * y <= r * r + r // 2:
                    self.set(cx + x, cy + y, c)


def png(path, w, h, rows, mode):
    """Writes a PNG: mode 'rgb' (rows of colour tuples), 'rgba' (tuples of 4) or 'mono' (rows of 0/1)."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        if mode == "mono":
            byte, bits = 0, 0
            for v in row:
                byte = (byte << 1) | v
                bits += 1
                if bits == 8:
                    raw.append(byte)
                    byte, bits = 0, 0
            if bits:
                raw.append(byte << (8 - bits))
        else:
            for p in row:
                raw.extend(p)
    depth, ctype = {"rgb": (8, 2), "rgba": (8, 6), "mono": (1, 0)}[mode]

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


def save(cv, name):
    png(name, cv.w, cv.h, cv.px, "rgb")


# --- Small pictures shared by the strips and the toolbar -------------------------------------------

def closed_folder(cv):
    cv.box(1, 3, 6, 5, O)
    cv.box(1, 5, 14, 13, Y)
    cv.hline(2, 13, 6, W)
    cv.hline(2, 13, 12, O)


def open_folder(cv):
    cv.box(1, 3, 6, 5, O)
    cv.box(1, 5, 12, 13, O)
    for i in range(6):  # the front flap, tilted open
        cv.hline(3 + i // 2, 14 - i // 3, 8 + i, Y)
    cv.line(2, 13, 5, 7, K)
    cv.hline(5, 15, 7, K)
    cv.line(15, 7, 12, 13, K)
    cv.hline(2, 12, 13, K)


def store_drawer(cv):
    cv.box(2, 1, 13, 14, D)
    for y0 in (2, 8):
        cv.box(3, y0, 12, y0 + 4, G)
        cv.hline(4, 11, y0 + 1, W)
        cv.hline(6, 9, y0 + 3, K)
    cv.hline(3, 12, 13, K)


def envelope(cv, clip=False, opened=False):
    if opened:
        cv.box(1, 6, 14, 14, W)
        cv.line(1, 6, 7, 1, K)
        cv.line(8, 1, 14, 6, K)
        for y in range(2, 6):  # the raised flap's inside
            cv.hline(8 - (y - 1) - 1, 7 + (y - 1) + 1, y, W)
        cv.line(1, 6, 7, 1, K)
        cv.line(8, 1, 14, 6, K)
        cv.line(1, 14, 7, 9, D)
        cv.line(14, 14, 8, 9, D)
    else:
        cv.box(1, 4, 14, 13, W)
        cv.line(1, 4, 7, 9, K)
        cv.line(14, 4, 8, 9, K)
        cv.line(2, 13, 6, 9, D)
        cv.line(13, 13, 9, 9, D)
    if clip:
        paper_clip(cv)


def page(cv, clip=False):
    cv.box(3, 1, 12, 14, W)
    cv.fill(10, 1, 12, 3, T if cv.px[0][0] == T else G)
    cv.line(9, 1, 12, 4, K)
    cv.vline(9, 1, 4, K)
    cv.hline(9, 12, 4, K)
    for y in (6, 8, 10, 12):
        cv.hline(5, 10, y, D)
    if clip:
        paper_clip(cv)


def paper_clip(cv):
    cv.vline(12, 0, 7, D)
    cv.vline(14, 1, 9, D)
    cv.set(13, 0, D)
    cv.vline(13, 3, 6, K)
    cv.set(13, 10, D)


def plus_box(cv, minus=False):
    cv.box(3, 3, 11, 11, W, D)
    cv.hline(5, 9, 7, K)
    if not minus:
        cv.vline(7, 5, 9, K)


def closed_book(cv):
    cv.box(3, 1, 13, 14, B)
    cv.vline(4, 2, 13, L)
    cv.box(12, 2, 14, 14, W)
    cv.hline(6, 10, 4, A)
    cv.hline(6, 10, 6, A)


def open_book(cv):
    cv.box(0, 3, 7, 13, W)
    cv.box(8, 3, 15, 13, W)
    cv.hline(0, 15, 14, B)
    for y in (5, 7, 9, 11):
        cv.hline(2, 6, y, D)
        cv.hline(9, 13, y, D)


def person(cv, dx=0, shirt=L):
    cv.disc(7 + dx, 4, 3, S)
    cv.set(6 + dx, 4, K)
    cv.set(8 + dx, 4, K)
    cv.fill(3 + dx, 9, 11 + dx, 14, shirt)
    cv.rect(3 + dx, 9, 11 + dx, 14, K)
    cv.vline(7 + dx, 10, 14, B)


def two_persons(cv):
    person(cv, dx=3, shirt=N)
    person(cv, dx=-2, shirt=L)


def floppy(cv):
    cv.box(1, 1, 14, 13, B)
    cv.box(4, 1, 11, 5, W)
    cv.box(4, 8, 11, 13, G)
    cv.fill(5, 9, 6, 12, B)


def printer(cv):
    cv.box(4, 0, 11, 5, W)
    cv.box(1, 5, 14, 11, G)
    cv.hline(2, 13, 6, W)
    cv.set(12, 8, N)
    cv.box(3, 10, 12, 13, W)


def scissors(cv):
    cv.line(4, 1, 9, 9, K)
    cv.line(11, 1, 6, 9, K)
    cv.rect(2, 9, 6, 13, R)
    cv.rect(9, 9, 13, 13, R)


def two_pages(cv):
    cv.box(1, 1, 8, 10, W)
    cv.box(6, 4, 13, 13, W)
    for y in (7, 9, 11):
        cv.hline(8, 11, y, D)


def clipboard(cv):
    cv.box(2, 2, 12, 13, O)
    cv.box(5, 0, 9, 3, G)
    cv.box(6, 5, 14, 14, W)
    for y in (8, 10, 12):
        cv.hline(8, 12, y, D)


def arrow_left(cv, x, y, c=B):
    cv.hline(x, x + 6, y, c)
    cv.line(x, y, x + 3, y - 3, c)
    cv.line(x, y, x + 3, y + 3, c)


def arrow_right(cv, x, y, c=B):
    cv.hline(x, x + 6, y, c)
    cv.line(x + 6, y, x + 3, y - 3, c)
    cv.line(x + 6, y, x + 3, y + 3, c)


def small_envelope(cv):
    cv.box(4, 6, 15, 13, W)
    cv.line(4, 6, 9, 10, K)
    cv.line(15, 6, 10, 10, K)


def check_mark(cv, x, y, c=N):
    cv.line(x, y, x + 2, y + 2, c)
    cv.line(x + 2, y + 2, x + 6, y - 2, c)
    cv.line(x, y + 1, x + 2, y + 3, c)
    cv.line(x + 2, y + 3, x + 6, y - 1, c)


def strip(name, cells, height=16):
    cv = Canvas(16 * len(cells), height, T)
    for i, draw in enumerate(cells):
        draw(cv.at(16 * i, 0))
    save(cv, name)


def toolbar(name):
    def new_page(cv):
        page(cv)

    def send(cv):
        small_envelope(cv)
        arrow_right(cv, 0, 3, E)

    def reply(cv):
        small_envelope(cv)
        arrow_left(cv, 0, 3)

    def reply_all(cv):
        small_envelope(cv)
        arrow_left(cv, 0, 2)
        arrow_left(cv, 3, 2)

    def forward(cv):
        small_envelope(cv)
        arrow_right(cv, 8, 3)

    def address(cv):
        closed_book(cv)
        cv.disc(8, 8, 2, S)

    def check_names(cv):
        person(cv, dx=-2)
        check_mark(cv, 9, 7)

    def options(cv):
        cv.box(1, 1, 13, 13, W)
        for y in (3, 7, 11):
            cv.box(3, y - 1, 5, y + 1, W)
            cv.hline(7, 11, y, D)
        check_mark(cv, 2, 6)

    def new_recipient(cv):
        person(cv, dx=-2)
        cv.hline(10, 14, 3, E)
        cv.vline(12, 1, 5, E)

    glyphs = [new_page, floppy, send, printer, scissors, two_pages, clipboard, reply, reply_all, forward,
              address, check_names, options, store_drawer, closed_book, new_recipient]
    cv = Canvas(16 * len(glyphs), 15, G)
    for i, draw in enumerate(glyphs):
        draw(cv.at(16 * i, 0))
    save(cv, name)


def corners(name):
    cv = Canvas(16, 9, T)
    # Upper-left corner of a tab: highlight along the top and the left side, rounded.
    cv.hline(3, 7, 0, W)
    cv.set(2, 1, W)
    cv.set(1, 2, W)
    cv.vline(0, 3, 8, W)
    cv.fill(3, 1, 7, 8, G)
    cv.fill(1, 3, 2, 8, G)
    cv.set(2, 2, G)
    # Upper-right corner: highlight on top, then shadow and black down the right side.
    cv.at(8, 0)
    cv.hline(0, 4, 0, W)
    cv.set(5, 1, K)
    cv.set(6, 2, K)
    cv.vline(7, 3, 8, K)
    cv.vline(6, 3, 8, D)
    cv.set(5, 2, D)
    cv.fill(0, 1, 4, 8, G)
    cv.fill(5, 3, 5, 8, G)
    save(cv, name)


def checkbox(name):
    rows = [[1] * 32 for _ in range(14)]
    for cell in (0, 16):
        for i in range(1, 13):
            rows[1][cell + i] = rows[12][cell + i] = 0
            rows[i][cell + 1] = rows[i][cell + 12] = 0
    for x, y in [(4, 6), (5, 7), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4)]:
        rows[y][16 + x] = rows[y + 1][16 + x] = 0
    png(name, 32, 14, rows, "mono")


FONT = {  # 5 x 7 capitals for the logo
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def text(cv, s, x, y, scale, c):
    for ch in s:
        for r, row in enumerate(FONT[ch]):
            for col, bit in enumerate(row):
                if bit == "#":
                    cv.fill(x + col * scale, y + r * scale, x + col * scale + scale - 1, y + r * scale + scale - 1, c)
        x += 6 * scale


def logo(name):
    w, h = 176, 208
    cv = Canvas(w, h, B)
    for y in range(h):  # navy to teal, top to bottom
        t = y / (h - 1)
        c = (0, int(128 * t), int(128 + 0 * t))
        cv.hline(0, w - 1, y, c)
    cv.rect(0, 0, w - 1, h - 1, K)
    cv.rect(3, 3, w - 4, h - 4, G)
    # A large envelope with a route of three stations across it.
    cv.box(28, 40, 147, 112, W)
    cv.line(28, 40, 87, 84, K)
    cv.line(147, 40, 88, 84, K)
    cv.line(29, 112, 76, 76, D)
    cv.line(146, 112, 99, 76, D)
    for x, c in ((44, E), (88, Y), (132, N)):
        cv.disc(x, 132, 7, c)
        cv.disc(x, 132, 3, W)
    cv.hline(51, 81, 132, W)
    cv.hline(95, 125, 132, W)
    text(cv, "TELVANE", 20, 154, 3, W)
    text(cv, "X.400", 58, 184, 2, A)
    save(cv, name)


def column_cursor(name):
    w = h = 32
    rows = [[(0, 0, 0, 0)] * w for _ in range(h)]
    black, white = (0, 0, 0, 255), (255, 255, 255, 255)

    def put(x, y, c):
        rows[y][x] = c

    shape = set()
    for y in range(6, 26):  # the bar, two pixels wide
        shape.add((15, y))
        shape.add((16, y))
    for d in range(0, 5):  # arrow heads left and right of the bar
        for y in range(15 - d, 17 + d):
            shape.add((7 + d, y))
            shape.add((24 - d, y))
    for x in range(11, 14):  # arrow shafts
        shape.update({(x, 15), (x, 16), (x + 7, 15), (x + 7, 16)})
    for x, y in shape:  # a white outline makes the cursor visible on dark and light ground
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (x + dx, y + dy) not in shape:
                    put(x + dx, y + dy, white)
    for x, y in shape:
        put(x, y, black)
    png(name, w, h, rows, "rgba")


def main():
    toolbar("toolbar.png")
    strip("folders.png", [closed_folder, open_folder, store_drawer])
    strip("messages.png", [envelope, page, lambda cv: envelope(cv, clip=True), lambda cv: page(cv, clip=True),
                           lambda cv: envelope(cv, opened=True)])
    strip("outline.png", [plus_box, lambda cv: plus_box(cv, minus=True)])
    strip("mailusers.png", [person, two_persons])
    strip("abooks.png", [closed_book, open_book])
    corners("corners.png")
    checkbox("checkbox.png")
    logo("logo.png")
    column_cursor("colsize.png")


if __name__ == "__main__":
    main()
