"""The golem: its battle body seen from behind as it walks to the upper right, its arm parts.

The golem is dark basalt held together by teal light that shows in its cracks; the mountains
are paler rock, so the golem never melts into them.
"""
import math

from bitmap import Canvas
from palette import INK, STONE, MOSS, TEAL
from paint import Rock, outline, fill_ellipse, hash01

GOLEM_SHADE = -0.1  # the golem's stone is darker than the mountains'


def boulder(cv, cx, cy, rx, ry, seed, facets=10, moss=0.0, rough=0.1, boost=0.0):
    """One boulder drawn over what is there, with its own outline."""
    layer = Canvas(cv.w, cv.h)
    Rock(cx, cy, rx, ry, seed, facets=facets, rough=rough).draw(
        layer, STONE, moss=MOSS if moss else None, moss_amount=moss,
        light_boost=GOLEM_SHADE + boost)
    outline(layer, INK)
    cv.blit(layer, 0, 0)


def vein(cv, x, y, angle, length, seed, glow=True):
    """A crack with teal light in it, wandering from (x, y); it stays on the stone."""
    pts = []
    for i in range(length):
        angle += (hash01(i, 1, seed) - 0.5) * 1.1
        x += math.cos(angle)
        y += math.sin(angle)
        c = cv.get(int(x), int(y))
        if c is None or c == INK:
            break
        pts.append((int(x), int(y)))
    for px, py in pts:
        cv.set(px, py, TEAL[2])
    if glow:
        for px, py in pts[1:-1]:
            if hash01(px, py, seed) < 0.5:
                cv.set(px, py, TEAL[4])


def core(cv, cx, cy, r):
    """A glowing heart of teal light: bright centre, darker rim, cracks leading out."""
    fill_ellipse(cv, cx, cy, r + 1.2, r + 1.2, INK)
    fill_ellipse(cv, cx, cy, r, r, TEAL[3])
    fill_ellipse(cv, cx - r * 0.25, cy - r * 0.25, r * 0.55, r * 0.55, TEAL[5])


def battle_golem():
    cv = Canvas(220, 220)
    # legs first (they are furthest down and partly hidden by the hips)
    boulder(cv, 92, 196, 20, 16, 41, facets=6)
    boulder(cv, 98, 170, 17, 20, 42, facets=6)
    boulder(cv, 162, 188, 19, 15, 43, facets=6)
    boulder(cv, 156, 162, 17, 20, 44, facets=6)
    boulder(cv, 124, 136, 44, 28, 45, facets=10)
    # head, peeking over the hunched back toward the heading, its eye glinting at the side
    boulder(cv, 148, 24, 20, 17, 46, facets=7, boost=0.08)
    fill_ellipse(cv, 162, 20, 4.5, 2.6, INK)
    fill_ellipse(cv, 162.5, 19.8, 3.2, 1.5, TEAL[5])
    # the great back
    boulder(cv, 125, 78, 56, 52, 47, facets=18, moss=0.42)
    # shoulders: the rear arm hangs behind the upper left one, the front arm covers the right one
    boulder(cv, 86, 38, 22, 20, 48, facets=7, moss=0.35)
    boulder(cv, 168, 64, 24, 22, 49, facets=7, moss=0.3)
    # the rune that drives it, high on the back where it shows above the screen's edge
    core(cv, 116, 62, 4)
    for k in range(5):
        vein(cv, 116, 62, math.radians(30 + 72 * k), 26, 200 + k)
    vein(cv, 150, 100, math.radians(200), 22, 210)
    vein(cv, 124, 132, math.radians(-20), 20, 211)
    return cv


def arm_part(size, seed, knuckles=False):
    cv = Canvas(size, size)
    r = size / 2 - 1.5
    Rock(size / 2, size / 2, r, r, seed, facets=6 if size < 40 else 8, rough=0.06).draw(
        cv, STONE, light_boost=GOLEM_SHADE)
    if knuckles:
        # a thumb folded over the lower side, then four knuckles along the upper right (the
        # side that usually leads a punch)
        layer = Canvas(size, size)
        Rock(size * 0.42, size * 0.7, r * 0.42, r * 0.26, seed + 3, facets=4, rough=0.04).draw(
            layer, STONE, light_boost=GOLEM_SHADE + 0.06)
        outline(layer, INK)
        cv.blit(layer, 0, 0)
        for k in range(4):
            t = math.radians(-112 + 30 * k)
            kx = size / 2 + math.cos(t) * r * 0.62
            ky = size / 2 + math.sin(t) * r * 0.62
            layer = Canvas(size, size)
            Rock(kx, ky, r * 0.27, r * 0.27, seed + 7 * k, facets=3, rough=0.05).draw(
                layer, STONE, light_boost=GOLEM_SHADE + 0.12)
            outline(layer, INK)
            cv.blit(layer, 0, 0)
        vein(cv, size * 0.3, size * 0.5, math.radians(160), int(r * 0.6), seed + 1)
    else:
        # a joint: light glows from a crack across its middle
        core(cv, size / 2, size / 2, max(2.0, size / 14))
        vein(cv, size / 2, size / 2, math.radians(200), int(r), seed + 1)
        vein(cv, size / 2, size / 2, math.radians(20), int(r), seed + 2)
    outline(cv, INK)
    return cv
