"""Makes the Windows program icon (app/stonestomp.ico) from the golem picture the game shows."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bitmap import read_bmp  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOURCE = os.path.join(ROOT, "game", "image", "00_g_golem.bmp")
TARGET = os.path.join(ROOT, "app", "stonestomp.ico")
SIZES = (16, 24, 32, 48, 64, 256)


def shrink(canvas, size):
    """RGBA rows at size x size: each pixel averages the square of the picture it covers, so the
    transparent key colour turns into soft edges instead of a fringe."""
    rows = []
    for y in range(size):
        y0, y1 = y * canvas.h // size, max((y + 1) * canvas.h // size, y * canvas.h // size + 1)
        row = bytearray()
        for x in range(size):
            x0, x1 = x * canvas.w // size, max((x + 1) * canvas.w // size, x * canvas.w // size + 1)
            r = g = b = seen = total = 0
            for sy in range(y0, y1):
                for sx in range(x0, x1):
                    total += 1
                    c = canvas.px[sy * canvas.w + sx]
                    if c is not None:
                        r, g, b, seen = r + c[0], g + c[1], b + c[2], seen + 1
            if seen == 0:
                row += bytes((0, 0, 0, 0))
            else:
                row += bytes((r // seen, g // seen, b // seen, 255 * seen // total))
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + row for row in rows)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    golem = read_bmp(SOURCE)
    images = [png(shrink(golem, size), size) for size in SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, data in zip(SIZES, images):
        side = size % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(TARGET, "wb") as f:
        f.write(header + entries + b"".join(images))
    print(TARGET)


if __name__ == "__main__":
    main()
