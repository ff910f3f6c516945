"""The battlefield: the ground tile, mountains, fortresses, castles, troops and the repair item."""
import math

from bitmap import Canvas
from palette import INK, SHADOW, STONE, EARTH, MOSS, RED, GOLD, TEAL, NAVY, SKIN, SNOW, WHITE
from paint import outline, fill_rect, fill_ellipse, fill_polygon, line, fbm, ramp_pick, lambert


def ground_chip():
    """16x16 grassy earth, calm so units stand out; every feature wraps, so it tiles seamlessly."""
    cv = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            n = fbm(x / 4.0, y / 4.0, 3, octaves=2, period=4)
            c = MOSS[1]
            if n < 0.34:
                c = MOSS[0]
            elif n > 0.7:
                c = MOSS[2]
            cv.px[y * 16 + x] = c
    # a few bare patches, pebbles and blades of grass, placed so they wrap across the edges
    for (x, y) in ((3, 4), (4, 4), (11, 12), (12, 13)):
        cv.set(x % 16, y % 16, EARTH[2])
    cv.set(4, 5, EARTH[1])
    cv.set(14, 7, STONE[4])
    cv.set(15, 8, MOSS[0])
    for (x, y) in ((7, 10), (0, 15), (9, 2)):
        cv.set(x % 16, y % 16, MOSS[3])
        cv.set(x % 16, (y + 1) % 16, MOSS[2])
    return cv


def _mountain_height(u, v):
    """Height of the mountain over the ground at (u, v); v grows toward the viewer."""
    peaks = ((57, 50, 64, 50), (28, 62, 40, 34), (88, 58, 44, 34), (12, 80, 16, 20),
             (104, 78, 18, 20))
    z = 0.0
    for pu, pv, ph, pr in peaks:
        d = math.hypot((u - pu) / pr, (v - pv) / (pr * 0.9))
        if d < 1.0:
            z = max(z, ph * (1.0 - d) ** 0.95)
    # the whole massif fades out before the picture's edges
    foot = 1.0 - ((u - 57.5) / 57.0) ** 2 - ((v - 58) / 52.0) ** 2
    z = min(z, max(0.0, foot) * 90)
    if z <= 0:
        return 0.0
    ridges = 1.0 - abs(fbm(u * 0.13, v * 0.13, 21) - 0.5) * 2.0
    return z * (0.78 + 0.32 * ridges)


def mountain():
    """A craggy peak with a snow cap, seen from the front and above, as wide as its picture."""
    w, h = 115, 95
    cv = Canvas(w, h)
    k, off = 0.42, 46.0
    rows = [i * 0.5 for i in range(0, 240)]
    for v in rows:
        for u in range(1, w - 1):
            z = _mountain_height(u + 0.5, v)
            if z <= 0.4:
                continue
            du = _mountain_height(u + 1.5, v) - _mountain_height(u - 0.5, v)
            dv = _mountain_height(u + 0.5, v + 1.0) - _mountain_height(u + 0.5, v - 1.0)
            nu, nv, nz = -du / 2.0, -dv / 2.0, 1.0
            n = math.sqrt(nu * nu + nv * nv + nz * nz)
            lit = (nu * -0.62 + nv * 0.45 + nz * 0.62) / n
            lit = lit * 1.05 - 0.12
            top = int(off + v * k - z)
            snowy = z > 34 + fbm(u * 0.2, v * 0.2, 8) * 10 and n < 2.6
            if snowy:
                ramp, t = SNOW, lit * 0.8 + 0.35
            elif z < 8 + fbm(u * 0.3, v * 0.3, 9) * 8:
                ramp, t = EARTH, lit * 0.85 + 0.05
            else:
                ramp, t = STONE, lit * 0.95
            c = ramp_pick(ramp, t, u, top, False)
            # a short column: enough to close steep faces, never below this point's own foot
            for y in range(top, min(h - 1, int(off + v * k) + 1, top + 4)):
                cv.set(u, y, c)
    outline(cv, INK)
    return cv


def _crenels(cv, x0, x1, y, colour_top, colour_front):
    for x in range(x0, x1, 4):
        fill_rect(cv, x, y, x + 2, y + 2, colour_top)
        fill_rect(cv, x, y + 2, x + 2, y + 3, colour_front)


def fortress():
    """A squat stone keep with battlements and a red banner."""
    cv = Canvas(36, 35)
    # right side (shaded), front (mid), top (lit)
    fill_polygon(cv, [(24, 12), (31, 8), (31, 29), (24, 33)], STONE[2])
    fill_rect(cv, 4, 12, 24, 33, STONE[4])
    fill_polygon(cv, [(4, 12), (11, 8), (31, 8), (24, 12)], STONE[6])
    # masonry lines on the front
    for y in range(16, 33, 4):
        for x in range(4, 24):
            cv.set(x, y, STONE[3])
        off = 0 if (y // 4) % 2 else 3
        for x in range(4 + off, 24, 6):
            for yy in range(y - 3, y):
                if yy >= 12:
                    cv.set(x, yy, STONE[3])
    for y in range(13, 31, 4):
        for x in (26, 28, 30):
            cv.set(x, y + (x - 24) // 3 * -1, STONE[1])
    # battlements along the front and side
    for x in range(4, 24, 4):
        fill_rect(cv, x, 9, x + 2, 12, STONE[5])
    # gate
    fill_rect(cv, 11, 24, 17, 33, SHADOW)
    fill_ellipse(cv, 14, 24, 3, 3, SHADOW)
    fill_rect(cv, 12, 25, 16, 33, INK)
    # banner on a pole
    line(cv, 19, 1, 19, 10, NAVY[0])
    fill_polygon(cv, [(20, 1), (27, 2.5), (20, 5)], RED[3])
    line(cv, 20, 4, 25, 3, RED[2])
    # arrow slits
    cv.set(8, 17, INK)
    cv.set(8, 18, INK)
    cv.set(20, 17, INK)
    cv.set(20, 18, INK)
    outline(cv, INK)
    return cv


def _tower(cv, cx, base, top, r, roof_h):
    """A round tower with a pointed red roof; lit from the left."""
    for y in range(top, base):
        for x in range(cx - r, cx + r):
            t = (x + 0.5 - cx) / r
            lit = 0.78 - t * 0.45
            c = ramp_pick(STONE, lit, x, y, False)
            if (y - top) % 4 == 3:
                c = STONE[max(0, STONE.index(c) - 1)]
            cv.set(x, y, c)
    # roof cone
    for y in range(top - roof_h, top + 2):
        half = (y - (top - roof_h)) / roof_h * (r + 2)
        for x in range(int(cx - half), int(math.ceil(cx + half))):
            t = (x + 0.5 - cx) / (r + 2)
            cv.set(x, y, ramp_pick(RED, 0.85 - t * 0.6, x, y, False))
    cv.set(cx - 1, top + 5, INK)
    cv.set(cx - 1, top + 6, INK)


def castle():
    """A walled castle: curtain wall and gate, corner towers, a keep behind with a flag."""
    cv = Canvas(75, 60)
    # keep behind the wall
    fill_polygon(cv, [(44, 14), (50, 11), (50, 34), (44, 37)], STONE[2])
    fill_rect(cv, 26, 14, 44, 37, STONE[4])
    fill_polygon(cv, [(26, 14), (32, 11), (50, 11), (44, 14)], STONE[6])
    for x in range(26, 44, 4):
        fill_rect(cv, x, 11, x + 2, 14, STONE[5])
    cv.set(31, 20, INK), cv.set(31, 21, INK), cv.set(39, 20, INK), cv.set(39, 21, INK)
    line(cv, 35, 1, 35, 11, NAVY[0])
    fill_polygon(cv, [(36, 1), (45, 3), (36, 6)], RED[3])
    line(cv, 36, 5, 43, 3, RED[2])
    # curtain wall
    fill_polygon(cv, [(62, 34), (66, 31), (66, 51), (62, 55)], STONE[2])
    fill_rect(cv, 10, 34, 62, 56, STONE[4])
    fill_polygon(cv, [(10, 34), (14, 31), (66, 31), (62, 34)], STONE[6])
    for y in range(38, 56, 4):
        for x in range(10, 62):
            cv.set(x, y, STONE[3])
        off = 0 if (y // 4) % 2 else 3
        for x in range(10 + off, 62, 6):
            for yy in range(y - 3, y):
                cv.set(x, yy, STONE[3])
    for x in range(12, 62, 4):
        fill_rect(cv, x, 31, x + 2, 34, STONE[5])
    # gate with a portcullis
    fill_rect(cv, 31, 43, 43, 56, SHADOW)
    fill_ellipse(cv, 37, 43, 6, 5, SHADOW)
    for x in range(32, 43, 3):
        line(cv, x, 40, x, 55, STONE[1])
    for y in range(43, 56, 3):
        line(cv, 32, y, 42, y, STONE[1])
    # towers at the corners, in front of the wall
    _tower(cv, 9, 58, 27, 8, 16)
    _tower(cv, 65, 58, 27, 8, 16)
    outline(cv, INK)
    return cv


def soldier(frame):
    """An 8x10 foot soldier: helmet, face, red tunic, a spear; frame 1 has the other step."""
    cv = Canvas(8, 10)
    fill_rect(cv, 2, 1, 6, 3, STONE[5])        # helmet
    cv.set(2, 1, STONE[6])
    fill_rect(cv, 2, 3, 6, 4, SKIN[2])         # face
    cv.set(3, 3, INK)
    fill_rect(cv, 1, 4, 6, 7, RED[3])          # tunic
    cv.set(1, 4, RED[4])
    fill_rect(cv, 4, 4, 6, 7, RED[2])
    if frame == 0:
        cv.set(2, 7, NAVY[1]), cv.set(2, 8, NAVY[1]), cv.set(4, 7, NAVY[1]), cv.set(5, 8, NAVY[1])
    else:
        cv.set(3, 7, NAVY[1]), cv.set(2, 8, NAVY[1]), cv.set(4, 7, NAVY[1]), cv.set(4, 8, NAVY[1])
    line(cv, 6, 2, 6, 8, EARTH[4])             # spear
    cv.set(6, 1, STONE[7])
    # a dark outline inside the 8x10 box, on the transparent side where there is room
    outline(cv, INK)
    return cv


def bomb_soldier(frame):
    """A 20x26 soldier who carries a lit bomb over his head."""
    cv = Canvas(20, 26)
    # legs and body
    fill_rect(cv, 6, 21, 9, 25, NAVY[1])
    fill_rect(cv, 11, 21, 14, 25, NAVY[1])
    if frame == 1:
        fill_rect(cv, 11, 21, 14, 24, NAVY[1])
    fill_rect(cv, 5, 14, 15, 21, GOLD[1])
    fill_rect(cv, 5, 14, 9, 21, GOLD[2])
    line(cv, 5, 18, 14, 18, EARTH[1])
    fill_rect(cv, 6, 10, 14, 14, SKIN[2])      # face
    fill_rect(cv, 11, 10, 14, 14, SKIN[1])
    cv.set(8, 12, INK), cv.set(11, 12, INK)
    fill_rect(cv, 5, 9, 15, 11, STONE[4])      # helmet brim
    fill_rect(cv, 5, 9, 9, 10, STONE[6])
    # arms up, holding the bomb
    fill_rect(cv, 3, 8, 5, 17, GOLD[1])
    fill_rect(cv, 15, 8, 17, 17, GOLD[0])
    # the bomb
    fill_ellipse(cv, 10, 5, 6.2, 5.2, lambda x, y: ramp_pick(
        [(24, 22, 30), (44, 42, 54), (74, 72, 86), (120, 118, 132)],
        lambert((x + 0.5 - 10) / 6, (y + 0.5 - 5) / 5, 0.6) * 1.1, x, y, False))
    cv.set(7, 2, WHITE)
    line(cv, 14, 2, 16, 1, EARTH[4])
    spark = GOLD[5] if frame == 0 else GOLD[3]
    cv.set(17, 1, spark)
    cv.set(18, 1, GOLD[3] if frame == 0 else WHITE)
    outline(cv, INK)
    return cv


def repair_item():
    """A glowing energy crystal that mends the golem."""
    cv = Canvas(28, 28)
    # two small shards behind the main one
    fill_polygon(cv, [(5, 15), (8, 10), (11, 15), (8, 24)],
                 lambda x, y: TEAL[2] if x < 8 else TEAL[1])
    fill_polygon(cv, [(17, 15), (20, 9), (23, 15), (20, 24)],
                 lambda x, y: TEAL[3] if x < 20 else TEAL[1])
    # the main crystal: lit left facets, dark right
    top, mid, bot = (14, 2), 11, (14, 26)
    fill_polygon(cv, [top, (9, mid), (14, 14)], TEAL[4])
    fill_polygon(cv, [top, (14, 14), (19, mid)], TEAL[3])
    fill_polygon(cv, [(9, mid), (14, 14), bot], TEAL[3])
    fill_polygon(cv, [(14, 14), (19, mid), bot], TEAL[2])
    # the glow at its heart, a small cross of light
    for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
        cv.set(14 + dx, 13 + dy, WHITE)
    for dx, dy in ((2, 0), (-2, 0), (0, 2), (0, -2)):
        cv.set(14 + dx, 13 + dy, TEAL[5])
    line(cv, 11, 8, 12, 5, TEAL[5])
    outline(cv, INK)
    # sparkles around it
    for sx, sy in ((3, 5), (24, 4), (25, 21)):
        cv.set(sx, sy, WHITE)
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            cv.set(sx + dx, sy + dy, TEAL[4])
    return cv


def strip(tiles):
    w = sum(t.w for t in tiles)
    cv = Canvas(w, tiles[0].h)
    x = 0
    for t in tiles:
        cv.blit(t, x, 0)
        x += t.w
    return cv
