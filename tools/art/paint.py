"""Drawing primitives on a Canvas: shapes, outlines, noise, dithered shading and faceted rock."""
import math

from palette import INK, LIGHT

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def hash01(x, y, seed=0):
    """A repeatable pseudo-random number in [0, 1) for an integer point."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return h / 4294967296.0


def value_noise(x, y, seed=0, period=None):
    """Smooth noise; with a period it wraps, so tiles repeat seamlessly."""
    x0, y0 = math.floor(x), math.floor(y)
    fx, fy = x - x0, y - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def corner(cx, cy):
        if period:
            cx %= period
            cy %= period
        return hash01(cx, cy, seed)

    a = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * fx
    b = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * fx
    return a + (b - a) * fy


def fbm(x, y, seed=0, octaves=3, period=None):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        p = period * (2 ** o) if period else None
        total += amp * value_noise(x * 2 ** o, y * 2 ** o, seed + o * 17, p)
        norm += amp
        amp *= 0.5
    return total / norm


def ramp_pick(ramp, t, x=0, y=0, dither=True):
    """The ramp colour for brightness t in 0..1, ordered-dithered between neighbouring steps."""
    t = min(max(t, 0.0), 1.0) * (len(ramp) - 1)
    i = int(t)
    frac = t - i
    if dither and i + 1 < len(ramp) and frac > (BAYER4[y % 4][x % 4] + 0.5) / 16.0:
        i += 1
    elif not dither and frac >= 0.5:
        i += 1
    return ramp[min(i, len(ramp) - 1)]


def fill_rect(cv, x0, y0, x1, y1, c):
    """Fills x0..x1-1, y0..y1-1."""
    for y in range(max(0, y0), min(cv.h, y1)):
        for x in range(max(0, x0), min(cv.w, x1)):
            cv.px[y * cv.w + x] = c


def fill_ellipse(cv, cx, cy, rx, ry, c):
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            dx = (x + 0.5 - cx) / rx
            dy = (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1.0:
                cv.set(x, y, c(x, y) if callable(c) else c)


def fill_polygon(cv, pts, c):
    """Even-odd scanline fill through pixel centres."""
    ys = [p[1] for p in pts]
    for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
        yc = y + 0.5
        xs = []
        n = len(pts)
        for i in range(n):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % n]
            if (y1 <= yc < y2) or (y2 <= yc < y1):
                xs.append(x1 + (yc - y1) * (x2 - x1) / (y2 - y1))
        xs.sort()
        for i in range(0, len(xs) - 1, 2):
            for x in range(int(math.ceil(xs[i] - 0.5)), int(math.ceil(xs[i + 1] - 0.5))):
                cv.set(x, y, c(x, y) if callable(c) else c)


def line(cv, x0, y0, x1, y1, c):
    x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        cv.set(x0, y0, c)
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def thick_line(cv, x0, y0, x1, y1, r, c):
    n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
    for i in range(n + 1):
        t = i / n
        fill_ellipse(cv, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, r, c)


def outline(cv, c=INK, diagonal=False):
    """Surrounds every opaque area with a one-pixel line of colour c on the transparent side."""
    add = []
    for y in range(cv.h):
        for x in range(cv.w):
            if cv.px[y * cv.w + x] is not None:
                continue
            nb = [(1, 0), (-1, 0), (0, 1), (0, -1)]
            if diagonal:
                nb += [(1, 1), (-1, -1), (1, -1), (-1, 1)]
            if any(cv.get(x + dx, y + dy) is not None and cv.get(x + dx, y + dy) != c
                   for dx, dy in nb):
                add.append((x, y))
    for x, y in add:
        cv.set(x, y, c)


def fill_holes(cv, c=INK):
    """Fills every lone transparent pixel that opaque pixels wall in on four sides."""
    for y in range(1, cv.h - 1):
        for x in range(1, cv.w - 1):
            if cv.get(x, y) is None and all(cv.get(x + dx, y + dy) is not None
                                            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                cv.set(x, y, c)


def inner_outline(cv, c=INK):
    """Turns the outermost opaque pixels into colour c (keeps the picture's extent)."""
    edge = []
    for y in range(cv.h):
        for x in range(cv.w):
            if cv.px[y * cv.w + x] is None:
                continue
            if any(cv.get(x + dx, y + dy) is None for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                edge.append((x, y))
    for x, y in edge:
        cv.set(x, y, c)


def lambert(nx, ny, nz):
    n = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
    return max(0.0, (nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]) / n)


class Rock:
    """A faceted boulder: a noisy ellipse cut into flat-shaded facets with dark seams.

    Drawn into a canvas with draw(); mask() tells which pixels it covers.
    """

    def __init__(self, cx, cy, rx, ry, seed, facets=12, rough=0.12, tilt=0.35,
                 flat_top=0.0):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        self.seed = seed
        self.rough = rough
        self.flat_top = flat_top
        self.points = []
        k = 0
        while len(self.points) < facets and k < facets * 20:
            u = hash01(k, 1, seed) * 2 - 1
            v = hash01(k, 2, seed) * 2 - 1
            k += 1
            if u * u + v * v <= 0.95:
                z = math.sqrt(max(0.0, 1 - u * u - v * v))
                nx = u + (hash01(k, 3, seed) - 0.5) * tilt
                ny = v + (hash01(k, 4, seed) - 0.5) * tilt
                self.points.append((u, v, (nx, ny, z + 0.25)))

    def radius_at(self, angle):
        return 1.0 + self.rough * (value_noise(angle * 2.2 + 10, 0.5, self.seed) - 0.5) * 2

    def covers(self, x, y):
        u = (x + 0.5 - self.cx) / self.rx
        v = (y + 0.5 - self.cy) / self.ry
        d = math.hypot(u, v)
        return d <= self.radius_at(math.atan2(v, u)), u, v, d

    def draw(self, cv, ramp, seams=True, moss=None, moss_amount=0.0, light_boost=0.0,
             dither=False):
        x0, x1 = int(self.cx - self.rx * 1.3) - 1, int(self.cx + self.rx * 1.3) + 2
        y0, y1 = int(self.cy - self.ry * 1.3) - 1, int(self.cy + self.ry * 1.3) + 2
        for y in range(max(0, y0), min(cv.h, y1)):
            for x in range(max(0, x0), min(cv.w, x1)):
                inside, u, v, d = self.covers(x, y)
                if not inside:
                    continue
                best, second, bi = 9.0, 9.0, 0
                for i, (pu, pv, _) in enumerate(self.points):
                    dd = (pu - u) ** 2 + (pv - v) ** 2
                    if dd < best:
                        second, best, bi = best, dd, i
                    elif dd < second:
                        second = dd
                n = self.points[bi][2]
                lit = lambert(*n) * 0.95 + 0.08 + light_boost
                # the rim of the boulder turns away from the light
                lit -= max(0.0, d - 0.75) * 0.6
                c = ramp_pick(ramp, lit, x, y, dither)
                if moss and n[1] < -0.2 and fbm(x * 0.09, y * 0.09, self.seed + 5) < moss_amount:
                    c = ramp_pick(moss, lit * 0.9 + 0.1, x, y, dither)
                if seams and math.sqrt(second) - math.sqrt(best) < 1.1 / min(self.rx, self.ry):
                    c = ramp[max(0, ramp.index(c) - 2)] if c in ramp else ramp[1]
                cv.set(x, y, c)
