"""The title's own pictures: the golem's portrait and the furrow it has trampled."""
import math

from bitmap import Canvas
from palette import INK, SHADOW, STONE, EARTH, MOSS, TEAL
from paint import fill_ellipse, line, hash01, fbm
from art_golem import boulder, core, vein

EYE = (80, 56)  # where the title's white dot lights the golem's eye


def _boulder(cv, cx, cy, rx, ry, seed, facets=8, moss=0.0, boost=0.0):
    boulder(cv, cx, cy, rx, ry, seed, facets=facets, moss=moss, boost=boost + 0.04)


def title_golem():
    """The golem coming toward the viewer, down and to the left, its one eye still dark."""
    cv = Canvas(190, 141)
    # far (left) arm, hanging on the right of the picture
    _boulder(cv, 166, 58, 22, 20, 101, facets=7, moss=0.35)
    _boulder(cv, 174, 92, 15, 17, 102, facets=6)
    _boulder(cv, 170, 121, 18, 16, 103, facets=7)
    # far leg
    _boulder(cv, 138, 123, 17, 15, 104, facets=6)
    # the body, hunched forward
    _boulder(cv, 116, 72, 54, 46, 105, facets=16, moss=0.4)
    # near leg, stepping out
    _boulder(cv, 96, 126, 19, 14, 106, facets=6)
    # the head, low between the shoulders
    _boulder(cv, 80, 48, 25, 21, 107, facets=8, moss=0.3, boost=0.05)
    # brow and eye: a deep round socket with a faint rim of old light
    fill_ellipse(cv, EYE[0] + 0.5, EYE[1] + 0.5, 6.5, 5.0, INK)
    fill_ellipse(cv, EYE[0] + 0.5, EYE[1] + 0.5, 4.8, 3.6, SHADOW)
    for a in range(200, 340, 8):
        t = math.radians(a)
        x, y = EYE[0] + 0.5 + math.cos(t) * 5.6, EYE[1] + 0.5 + math.sin(t) * 4.3
        cv.set(int(x), int(y), TEAL[1])
    line(cv, 70, 48, 91, 47, INK)
    line(cv, 71, 47, 90, 46, STONE[5])
    # the rune in its chest, its light running out through the cracks
    core(cv, 124, 84, 4)
    for k in range(5):
        vein(cv, 124, 84, math.radians(10 + 72 * k), 24, 300 + k)
    # near (right) arm swinging forward, fist low in front
    _boulder(cv, 46, 76, 20, 19, 108, facets=7, moss=0.35)
    _boulder(cv, 34, 100, 16, 16, 109, facets=6)
    core(cv, 35, 100, 2)
    _boulder(cv, 28, 121, 20, 17, 110, facets=8, boost=0.05)
    core(cv, 174, 92, 2)
    return cv


def rut():
    """A furrow of churned earth: wide under the golem's feet, narrowing away to the upper right."""
    w, h = 172, 126
    cv = Canvas(w, h)

    def centre(t):  # t = 0 at the golem's feet, 1 far away
        return (60 + 112 * t + math.sin(t * 3.0) * 6, 130 - 134 * t ** 0.9)

    steps = 400
    for i in range(steps + 1):
        t = i / steps
        cx, cy = centre(t)
        half = 30 * (1 - t) + 6
        for y in range(int(cy - half * 0.45) - 2, int(cy + half * 0.45) + 3):
            for x in range(int(cx - half) - 2, int(cx + half) + 3):
                dx = (x + 0.5 - cx) / half
                dy = (y + 0.5 - cy) / (half * 0.45)
                d = dx * dx + dy * dy
                if d > 1.0:
                    continue
                n = fbm(x * 0.25, y * 0.25, 51)
                if d > 0.62:
                    # the thrown-up rims: lit on the upper left, dark on the lower right
                    c = EARTH[4] if dy < 0.2 and dx < 0.5 else EARTH[3]
                    if n < 0.35:
                        c = EARTH[2]
                else:
                    c = EARTH[1] if n < 0.6 else EARTH[2]
                if cv.get(x, y) is None or d <= 0.62:
                    cv.set(x, y, c)
    # footprints pressed into the bottom of the furrow
    for k in range(7):
        t = 0.08 + k * 0.13
        cx, cy = centre(t)
        side = 1 if k % 2 else -1
        half = 30 * (1 - t) + 6
        fx, fy = cx + side * half * 0.32, cy + side * half * 0.06
        r = 9 * (1 - t) + 2
        fill_ellipse(cv, fx, fy, r, r * 0.55, EARTH[0])
        fill_ellipse(cv, fx - r * 0.2, fy - r * 0.12, r * 0.7, r * 0.32, SHADOW)
    # clods and broken grass along the rims
    for k in range(40):
        t = hash01(k, 1, 52)
        cx, cy = centre(t)
        half = 30 * (1 - t) + 6
        side = 1 if hash01(k, 2, 52) > 0.5 else -1
        x = int(cx + side * half * (0.95 + hash01(k, 3, 52) * 0.25))
        y = int(cy + (hash01(k, 4, 52) - 0.5) * half * 0.3)
        if 0 <= x < w and 0 <= y < h:
            cv.set(x, y, MOSS[2] if k % 3 else STONE[3])
            cv.set(x, y - 1, MOSS[3] if k % 3 else STONE[5])
    return cv
