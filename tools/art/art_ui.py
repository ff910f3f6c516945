"""Pictures of the screens' furniture: digits, cursor, HP gauge, logos, bands and menu entries."""
import math

from bitmap import Canvas
from font import glyph, draw_text, text_width
from palette import INK, SHADOW, STONE, MOSS, RED, GOLD, TEAL, NAVY, WHITE
from paint import (outline, fill_holes, inner_outline, fill_rect, fill_polygon, hash01, fbm,
                   ramp_pick)

_DIGITS = {
    "0": [".####.", "##..##", "##..##", "##.###", "##.###", "###.##", "###.##", "##..##", "##..##",
          "##..##", ".####."],
    "1": ["..##..", ".###..", "####..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..",
          "..##..", "######"],
    "2": [".####.", "##..##", "....##", "....##", "...##.", "..##..", ".##...", "##....", "##....",
          "##....", "######"],
    "3": ["#####.", "....##", "....##", "....##", "..###.", "....##", "....##", "....##", "....##",
          "....##", "#####."],
    "4": ["...##.", "..###.", ".####.", "##.##.", "##.##.", "##.##.", "######", "...##.", "...##.",
          "...##.", "...##."],
    "5": ["######", "##....", "##....", "##....", "#####.", "....##", "....##", "....##", "....##",
          "##..##", ".####."],
    "6": [".####.", "##....", "##....", "##....", "#####.", "##..##", "##..##", "##..##", "##..##",
          "##..##", ".####."],
    "7": ["######", "....##", "....##", "...##.", "...##.", "..##..", "..##..", "..##..", ".##...",
          ".##...", ".##..."],
    "8": [".####.", "##..##", "##..##", "##..##", ".####.", "##..##", "##..##", "##..##", "##..##",
          "##..##", ".####."],
    "9": [".####.", "##..##", "##..##", "##..##", "##..##", ".#####", "....##", "....##", "....##",
          "....##", ".####."],
    # the unit sign after every distance: a small "m" standing on the baseline
    "m": ["......", "......", "......", "......", "......", "####..", "##.##.", "##.#.#",
          "##.#.#", "##.#.#", "##.#.#"],
}


def _digit_tile(key):
    cv = Canvas(8, 13)
    rows = _DIGITS[key]
    for r, row in enumerate(rows):
        for c, bit in enumerate(row):
            if bit == "#":
                colour = GOLD[5] if r < 2 else GOLD[4] if r < 7 else GOLD[3]
                cv.set(1 + c, 1 + r, colour)
    outline(cv, INK, diagonal=True)
    return cv


def number_strip():
    tiles = [_digit_tile(str(d)) for d in range(10)] + [_digit_tile("m")]
    cv = Canvas(88, 13)
    for i, t in enumerate(tiles):
        cv.blit(t, 8 * i, 0)
    return cv


def _ring_pixels(cv, r_in, r_out, colour, keep=lambda a: True):
    for y in range(cv.h):
        for x in range(cv.w):
            dx, dy = x + 0.5 - cv.w / 2, y + 0.5 - cv.h / 2
            d = math.hypot(dx, dy)
            if r_in <= d <= r_out and keep(math.degrees(math.atan2(dy, dx)) % 360):
                cv.set(x, y, colour)


def cursor_outer():
    """The outer layer of the aim: four ring arcs with inward pointers; the same when mirrored."""
    cv = Canvas(32, 32)
    _ring_pixels(cv, 10.6, 13.6, GOLD[4], keep=lambda a: 16 < (a + 45) % 90 < 74)
    _ring_pixels(cv, 10.6, 11.6, GOLD[2], keep=lambda a: 16 < (a + 45) % 90 < 74)
    for k in range(4):
        t = math.radians(90 * k)
        c, s = math.cos(t), math.sin(t)
        pts = [(16 + c * 14.2 - s * 3.6, 16 + s * 14.2 + c * 3.6),
               (16 + c * 14.2 + s * 3.6, 16 + s * 14.2 - c * 3.6),
               (16 + c * 8.0, 16 + s * 8.0)]
        fill_polygon(cv, pts, RED[3])
    outline(cv, INK)
    return cv


def cursor_inner():
    """The inner layer: a small diamond sight with a bright centre."""
    cv = Canvas(32, 32)
    for k in range(4):
        t = math.radians(45 + 90 * k)
        c, s = math.cos(t), math.sin(t)
        pts = [(16 + c * 3.0 - s * 1.6, 16 + s * 3.0 + c * 1.6),
               (16 + c * 3.0 + s * 1.6, 16 + s * 3.0 - c * 1.6),
               (16 + c * 8.0, 16 + s * 8.0)]
        fill_polygon(cv, pts, GOLD[4])
    fill_rect(cv, 15, 15, 17, 17, WHITE)
    outline(cv, INK)
    fill_holes(cv, INK)
    return cv


def _slab(w, h, radius):
    """A bevelled stone slab with rounded corners, lit from the upper left."""
    cv = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            cx = min(max(x + 0.5, radius), w - radius)
            cy = min(max(y + 0.5, radius), h - radius)
            if math.hypot(x + 0.5 - cx, y + 0.5 - cy) > radius:
                continue
            edge = min(x, y, w - 1 - x, h - 1 - y)
            n = fbm(x * 0.15, y * 0.15, 31)
            c = STONE[4]
            if edge <= 1:
                c = STONE[6] if (y <= 1 or x <= 1) else STONE[2]
            elif n < 0.3 and hash01(x, y, 32) < 0.5:
                c = STONE[3]
            elif hash01(x, y, 33) < 0.03:
                c = STONE[5]
            cv.set(x, y, c)
    inner_outline(cv, INK)
    return cv


def _inset(cv, x0, y0, x1, y1, fill):
    """A sunken panel: dark inside, shadowed top-left rim, lit bottom-right rim."""
    fill_rect(cv, x0, y0, x1, y1, fill)
    for x in range(x0, x1):
        cv.set(x, y0, INK)
        cv.set(x, y1 - 1, STONE[5])
    for y in range(y0, y1):
        cv.set(x0, y, INK)
        cv.set(x1 - 1, y, STONE[5])


DIAL = (134.75, 30.75)   # the needle's pivot in the gauge's pixels
BAR = (8, 37, 149, 54)   # the HP bar, x0, y0, x1, y1 (half-open); the cover reaches row 54 half


def _in_dial(x, y, r):
    return math.hypot(x + 0.5 - DIAL[0], y + 0.5 - DIAL[1]) <= r and y <= 31


def hp_gauge_frame():
    cv = _slab(155, 62, 6)
    draw_text(cv, 16, 5, "DISTANCE", STONE[7], small=True, shadow=INK)
    draw_text(cv, 125, 5, "SPEED", STONE[7], small=True, shadow=INK)
    # digits panel: the ten digits and the sign land on x 16.5..104.5, y 16.5..29.5
    _inset(cv, 14, 14, 107, 32, SHADOW)
    # the dial: a bezel ring, open inside so the needle on the back shows
    for y in range(62):
        for x in range(155):
            if _in_dial(x, y, 16.2) and not _in_dial(x, y, 14.6):
                cv.set(x, y, STONE[6] if y < 24 else STONE[3])
            if _in_dial(x, y, 14.6):
                cv.set(x, y, None)
    for x in range(118, 152):
        cv.set(x, 32, STONE[6])
    # the HP bar window with a sunken rim
    x0, y0, x1, y1 = BAR
    for x in range(x0 - 1, x1 + 1):
        cv.set(x, y0 - 1, INK)
        cv.set(x, y1, STONE[6])
    for y in range(y0 - 1, y1 + 1):
        cv.set(x0 - 1, y, INK)
        cv.set(x1, y, STONE[6])
    for y in range(y0, y1):
        for x in range(x0, x1):
            cv.set(x, y, None)
    draw_text(cv, 9, 56, "HP", STONE[7], small=True)
    return cv


def hp_gauge_back():
    cv = _slab(155, 62, 6)
    for y in range(62):
        for x in range(155):
            if cv.get(x, y) is not None:
                cv.set(x, y, SHADOW)
    # the dial face: a dark disc with a coloured scale from slow (left) to fast (right)
    for y in range(62):
        for x in range(155):
            if _in_dial(x, y, 14.6):
                cv.set(x, y, NAVY[0])
    for a in range(0, 181, 2):
        t = math.radians(180 + a)
        for r in (11.0, 12.0, 13.0):
            x = int(DIAL[0] + math.cos(t) * r)
            y = int(DIAL[1] + math.sin(t) * r)
            if y <= 31:
                colour = MOSS[4] if a < 100 else GOLD[3] if a < 150 else RED[3]
                if r == 11.0 and a % 30:
                    continue
                cv.set(x, y, colour)
    # the full HP bar; the game covers its lost part from the left in black
    x0, y0, x1, y1 = BAR
    for y in range(y0, y1 + 1):
        for x in range(x0, x1):
            if y == y0:
                c = TEAL[5]
            elif y < y0 + 4:
                c = TEAL[4]
            elif y < y1 - 4:
                c = TEAL[3]
            else:
                c = TEAL[2]
            if (x - x0) % 14 == 13 and y > y0:
                c = TEAL[1]
            cv.set(x, y, c)
    return cv


def _block_text(text, cell_w, cell_h, ramp, gap, extrude=2, width=None, height=None):
    """Chunky bevelled letters with an outline and a shadow cast to the lower right."""
    # letters stand a fixed number of pixels apart, whatever their width
    xs = []
    cx = 0
    for ch in text:
        g = glyph(ch)
        xs.append(cx)
        cx += len(g[0]) * cell_w + gap
    tw = cx - gap
    th = 7 * cell_h
    w = width or tw + 3 + extrude
    h = height or th + 3 + extrude
    ox = (w - (tw + 2 + extrude)) // 2 + 1
    oy = (h - (th + 2 + extrude)) // 2 + 1
    mask = set()
    for i, ch in enumerate(text):
        g = glyph(ch)
        for r, row in enumerate(g):
            for c, bit in enumerate(row):
                if bit == "#":
                    for yy in range(cell_h):
                        for xx in range(cell_w):
                            mask.add((ox + xs[i] + c * cell_w + xx, oy + r * cell_h + yy))
    cv = Canvas(w, h)
    for k in range(extrude, 0, -1):
        for (x, y) in mask:
            cv.set(x + k, y + k, SHADOW if k == extrude else ramp[0])
    for (x, y) in mask:
        up = (x, y - 1) not in mask
        left = (x - 1, y) not in mask
        down = (x, y + 1) not in mask
        right = (x + 1, y) not in mask
        t = 0.75 - (y - oy) / th * 0.45
        if up or left:
            t = 1.0
        elif down or right:
            t = 0.1
        cv.set(x, y, ramp_pick(ramp, t, x, y, False))
    outline(cv, INK)
    return cv


def go_ahead_logo():
    return _block_text("GO AHEAD!", 4, 4, GOLD, 4, width=204, height=32)


def game_over_logo():
    return _block_text("GAME OVER", 4, 4, RED, 4, width=212, height=32)


def new_record_logo():
    return _block_text("NEW RECORD!", 3, 4, GOLD, 4, width=192, height=32)


def title_logo():
    """STONE in grey rock and STOMP in warm ochre, carved deep."""
    stone = _block_text("STONE", 4, 5, STONE, 2, extrude=4)
    stomp = _block_text("STOMP", 4, 5, GOLD, 2, extrude=4)
    cv = Canvas(230, 50)
    gap = 230 - stone.w - stomp.w
    x = gap // 3
    cv.blit(stone, x, (50 - stone.h) // 2)
    cv.blit(stomp, x + stone.w + gap // 3, (50 - stomp.h) // 2)
    # cracks across the letters
    for k in range(9):
        sx = int(hash01(k, 1, 61) * 220) + 5
        sy = int(hash01(k, 2, 61) * 30) + 10
        for step in range(int(3 + hash01(k, 3, 61) * 4)):
            c = cv.get(sx, sy)
            if c is None or c == INK or c == SHADOW:
                break
            cv.set(sx, sy, INK)
            sx += 1 if hash01(k, step, 62) > 0.4 else 0
            sy += 1
    return cv


def frame_band():
    """The band that closes in from the top and bottom: dark masonry with ochre trim at both
    edges, so either edge can face the screen."""
    w, h = 320, 72
    cv = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            row = (y - 6) // 12
            off = 0 if row % 2 == 0 else 12
            bx = (x + off) % 24
            by = (y - 6) % 12
            t = 0.35 + (fbm(x * 0.2, y * 0.2, 71) - 0.5) * 0.3
            if bx == 0 or by == 0:
                t = 0.02
            elif bx == 1 or by == 1:
                t = 0.55
            cv.set(x, y, ramp_pick(STONE[:4], t, x, y, False))
    for y in (0, 1, 2, 3, 4, 5):
        for x in range(w):
            c = [INK, GOLD[1], GOLD[3], GOLD[1], INK, INK][y]
            cv.set(x, y, c)
            cv.set(x, h - 1 - y, [INK, GOLD[0], GOLD[2], GOLD[1], INK, INK][y])
    # studs along the trim
    for x in range(12, w, 24):
        for y in (2, h - 3):
            cv.set(x, y, GOLD[5])
            cv.set(x - 1, y, GOLD[4])
            cv.set(x + 1, y, GOLD[2])
    return cv


def menu_tile(text):
    cv = _slab(101, 30, 5)
    if text:
        w = text_width(text) * 2
        x = (101 - w) // 2
        draw_text(cv, x + 1, 9, text, INK, scale=2)
        draw_text(cv, x, 8, text, GOLD[4], scale=2)
    return cv


def choice_strip():
    cv = Canvas(101, 150)
    for i, t in enumerate(["START", "MANUAL", "", "", "QUIT"]):
        cv.blit(menu_tile(t), 0, 30 * i)
    return cv
