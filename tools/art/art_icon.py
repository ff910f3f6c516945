"""The game's icon at every size the desktop and the page's web app manifest ask for: the title's golem
on a round stone badge."""
import os
import struct
import zlib

import art_title
from palette import INK, STONE, TEAL
from paint import fill_ellipse

SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
WEB_SIZES = [192, 512]  # the sizes a browser needs to offer installing the page
SUB = 4  # samples per pixel along each axis


def golem_portrait():
    """The title's golem with its eye lit, as when the title's light reaches it."""
    cv = art_title.title_golem()
    ex, ey = art_title.EYE
    fill_ellipse(cv, ex + 0.5, ey + 0.5, 3.6, 2.7, TEAL[3])
    fill_ellipse(cv, ex, ey, 1.8, 1.3, TEAL[5])
    return cv


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def render(size, golem):
    """RGBA rows: a dark teal disc lit from the upper left, rimmed in ink, the golem on it.

    Every sample is the nearest golem pixel or the disc, and a pixel is the mean of its samples,
    so small icons stay smooth while large ones keep the golem's own pixels.
    """
    cx0, cy0, cw, ch = 0, 0, golem.w, golem.h
    scale = 0.92 * size / max(cw, ch)  # icon pixels per golem pixel
    ox = (size - cw * scale) / 2
    oy = size - ch * scale - size * 0.06
    radius = size * 0.47
    rim = max(1.0, size / 32)
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SUB):
                for sx in range(SUB):
                    px = x + (sx + 0.5) / SUB
                    py = y + (sy + 0.5) / SUB
                    colour, alpha = None, 0.0
                    dx, dy = px - size / 2, py - size / 2
                    d = (dx * dx + dy * dy) ** 0.5
                    if d <= radius:
                        if d > radius - rim:
                            colour = INK
                        else:
                            light = max(0.0, min(1.0, 0.5 - (dx + dy) / (2.8 * radius)))
                            colour = mix(TEAL[0], TEAL[2], light)
                        alpha = 1.0
                    gx = int((px - ox) / scale) + cx0
                    gy = int((py - oy) / scale) + cy0
                    if cx0 <= gx < cx0 + cw and cy0 <= gy < cy0 + ch:
                        c = golem.get(gx, gy)
                        if c is not None:
                            colour, alpha = c, 1.0
                    if colour is not None:
                        for i in range(3):
                            acc[i] += colour[i] * alpha
                        acc[3] += alpha
            n = SUB * SUB
            a = acc[3] / n
            if a > 0:
                row += bytes(int(acc[i] / acc[3] + 0.5) for i in range(3)) + bytes([int(a * 255 + 0.5)])
            else:
                row += bytes(4)
        rows.append(row)
    return rows


def write_rgba_png(rows, size, path):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw += row

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main(root):
    golem = golem_portrait()
    for size in SIZES:
        folder = os.path.join(root, "package", "icons", str(size))
        os.makedirs(folder, exist_ok=True)
        write_rgba_png(render(size, golem), size,
                       os.path.join(folder, "stonestomp.png"))
    folder = os.path.join(root, "web", "icons")
    os.makedirs(folder, exist_ok=True)
    for size in WEB_SIZES:
        write_rgba_png(render(size, golem), size, os.path.join(folder, "icon-%d.png" % size))
