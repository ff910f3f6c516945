"""Canvas of RGB pixels with transparency, and the BMP and PNG writers the asset tools use."""
import struct
import zlib

KEY = (128, 128, 255)  # the game's transparent colour


class Canvas:
    """A picture: rows of (r, g, b) tuples, None where transparent."""

    def __init__(self, width, height, fill=None):
        self.w = width
        self.h = height
        self.px = [fill] * (width * height)

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y * self.w + x]
        return None

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def copy(self):
        c = Canvas(self.w, self.h)
        c.px = list(self.px)
        return c

    def blit(self, src, x0, y0, only_opaque=True):
        for y in range(src.h):
            for x in range(src.w):
                c = src.px[y * src.w + x]
                if c is not None or not only_opaque:
                    self.set(x0 + x, y0 + y, c)

    def crop(self, x0, y0, w, h):
        out = Canvas(w, h)
        for y in range(h):
            for x in range(w):
                out.px[y * w + x] = self.get(x0 + x, y0 + y)
        return out

    def scaled(self, k):
        """Nearest-neighbour enlargement by an integer factor."""
        out = Canvas(self.w * k, self.h * k)
        for y in range(out.h):
            row = (y // k) * self.w
            for x in range(out.w):
                out.px[y * out.w + x] = self.px[row + x // k]
        return out

    def resized(self, w, h):
        """Nearest-neighbour resize to any size (how the game stretches pictures)."""
        out = Canvas(w, h)
        for y in range(h):
            sy = y * self.h // h
            for x in range(w):
                out.px[y * w + x] = self.px[sy * self.w + x * self.w // w]
        return out

    def flipped_x(self):
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.px[y * self.w + x] = self.px[y * self.w + self.w - 1 - x]
        return out

    def opaque(self, x, y):
        return self.get(x, y) is not None


def write_bmp(canvas, path):
    """24-bit uncompressed BMP, bottom-up rows, transparent pixels in the key colour."""
    row_bytes = canvas.w * 3
    pad = (4 - row_bytes % 4) % 4
    data = bytearray()
    for y in range(canvas.h - 1, -1, -1):
        for x in range(canvas.w):
            c = canvas.px[y * canvas.w + x] or KEY
            data += bytes((c[2], c[1], c[0]))
        data += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(data),
                       2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def read_bmp(path):
    """Reads back a 24-bit BMP written by write_bmp (key colour becomes None)."""
    with open(path, "rb") as f:
        raw = f.read()
    offset = struct.unpack_from("<I", raw, 10)[0]
    w, h = struct.unpack_from("<ii", raw, 18)
    canvas = Canvas(w, abs(h))
    row_bytes = (w * 3 + 3) // 4 * 4
    for r in range(abs(h)):
        y = abs(h) - 1 - r if h > 0 else r
        base = offset + r * row_bytes
        for x in range(w):
            b, g, rr = raw[base + 3 * x: base + 3 * x + 3]
            c = (rr, g, b)
            canvas.px[y * w + x] = None if c == KEY else c
    return canvas


def write_png(canvas, path, background=KEY):
    """RGB PNG for review; transparent pixels in `background`."""
    raw = bytearray()
    for y in range(canvas.h):
        raw.append(0)
        for x in range(canvas.w):
            c = canvas.px[y * canvas.w + x] or background
            raw += bytes(c)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))
