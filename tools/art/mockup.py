"""Review pictures: the contact sheet and mock title and battle screens, drawn the game's way."""
import math

from bitmap import Canvas
from font import draw_text

GREY = (64, 64, 70)


def stretch(dst, img, x1, y1, x2, y2, alpha=255, bright=(255, 255, 255)):
    """Draws img stretched to x1..x2-1, y1..y2-1 with the colour key, like the kit does."""
    w, h = x2 - x1, y2 - y1
    if w <= 0 or h <= 0:
        return
    a = max(0, min(255, alpha)) / 255.0
    for y in range(max(0, y1), min(dst.h, y2)):
        sy = (y - y1) * img.h // h
        for x in range(max(0, x1), min(dst.w, x2)):
            c = img.px[sy * img.w + (x - x1) * img.w // w]
            if c is None:
                continue
            c = tuple(v * b // 255 for v, b in zip(c, bright))
            if a < 1.0:
                d = dst.px[y * dst.w + x] or (0, 0, 0)
                c = tuple(int(cv * a + dv * (1 - a)) for cv, dv in zip(c, d))
            dst.px[y * dst.w + x] = c


def sprite(dst, img, x, y, scale, alpha=255, bright=(255, 255, 255)):
    stretch(dst, img, x, y, x + int(img.w * scale), y + int(img.h * scale), alpha, bright)


def box(dst, x1, y1, x2, y2, colour, alpha=255):
    a = max(0, min(255, alpha)) / 255.0
    for y in range(max(0, min(y1, y2)), min(dst.h, max(y1, y2))):
        for x in range(max(0, min(x1, x2)), min(dst.w, max(x1, x2))):
            d = dst.px[y * dst.w + x] or (0, 0, 0)
            dst.px[y * dst.w + x] = tuple(int(c * a + v * (1 - a)) for c, v in zip(colour, d))


def disc(dst, cx, cy, r, colour, alpha=255):
    for dy in range(-r, r + 1):
        d = int(math.sqrt(max(0, r * r - dy * dy)))
        box(dst, cx - d, cy + dy, cx + d + 1, cy + dy + 1, colour, alpha)


def rotated(dst, img, cx, cy, angle, mirror, alpha=255):
    """Nearest-neighbour rotation about the picture's centre, clockwise, mirrored first."""
    ca, sa = math.cos(angle), math.sin(angle)
    r = int(math.hypot(img.w, img.h) / 2) + 1
    a = alpha / 255.0
    for y in range(cy - r, cy + r):
        for x in range(cx - r, cx + r):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            sx = dx * ca + dy * sa
            sy = -dx * sa + dy * ca
            if mirror:
                sx = -sx
            ix, iy = int(math.floor(sx + img.w / 2)), int(math.floor(sy + img.h / 2))
            if 0 <= ix < img.w and 0 <= iy < img.h and 0 <= x < dst.w and 0 <= y < dst.h:
                c = img.px[iy * img.w + ix]
                if c is not None:
                    d = dst.px[y * dst.w + x] or (0, 0, 0)
                    dst.px[y * dst.w + x] = tuple(int(p * a + q * (1 - a)) for p, q in zip(c, d))


def needle(dst, px, py, speed_fraction, scale=2.0):
    d = speed_fraction * 180 - 180
    t = d / 180 * 3.1415927410125732
    tx = px - int(math.cos(t) * -13 * scale)
    ty = py - int(math.sin(t) * -13 * scale)
    n = max(abs(tx - px), abs(ty - py))
    for i in range(n):
        x = px + (tx - px) * i // n
        y = py + (ty - py) * i // n
        for yy in (y, y + 1):
            if 0 <= x < dst.w and 0 <= yy < dst.h:
                dst.px[yy * dst.w + x] = (255, 255, 255)


def digits(dst, tiles, x, y, value, scale, spacing):
    s = "%010d" % value
    for k, ch in enumerate(s):
        sprite(dst, tiles[int(ch)], x + spacing * k, y, scale)
    sprite(dst, tiles[10], x + spacing * 10, y, scale)


def title_screen(a, manual_page=None):
    scr = Canvas(640, 480, (0, 0, 0))
    for x in range(0, 640, 16):
        for y in range(0, 480, 16):
            sprite(scr, a["ground"], x, y, 1)
    sprite(scr, a["rut"], 296, 136, 2.0)
    sprite(scr, a["title_golem"], 208, 150, 2.0)
    if manual_page is None:
        disc(scr, 369, 263, 2, (255, 255, 255))
    sprite(scr, a["frame"], 0, -64, 2.0)
    sprite(scr, a["frame"], 0, 380, 2.0)
    sprite(scr, a["title_logo"], 180, 60, 2.0)
    for i, (tile, y) in enumerate(((0, 217), (1, 283), (4, 357))):
        scale, alpha = (2.0, 255) if i == 0 else (1.5, 127)
        img = a["choice"][tile]
        stretch(scr, img, int(120 - 50 * scale), int(y - 15 * scale), 120 + int(50 * scale),
                y + int(15 * scale), alpha)
    digits(scr, a["numbers"], 443, 389, 30000, 2.0, 16)
    if manual_page is not None:
        box(scr, 40, 40, 599, 439, (0, 0, 0))
        stretch(scr, a["manual"][manual_page], 40, 40, 599, 439)
    rotated(scr, a["cursor1"], 150, 300, math.radians(30), True)
    rotated(scr, a["cursor2"], 150, 300, math.radians(15), True)
    return scr


def battle_screen(a, units, hp=0.6, speed=0.7, punch=None, effects=(), shake=(0, 0)):
    scr = Canvas(640, 480, (0, 0, 0))
    off = 7
    for x in range(0, 641, 16):
        for y in range(0, 481, 16):
            sprite(scr, a["ground"], x - off, y + off - 16, 1)
    for img, x, y, scale in units:
        sprite(scr, img, x, y, scale)
    gx, gy, s = -90, 336, 1.5
    front = {"sh": (220, 70), "pose": ((500, 3000, 7000), (-500, -1000, -3000))}
    rear = {"sh": (105, 0), "pose": ((0, -2500, -5000), (0, -2000, -6000))}
    if punch:
        front["pose"] = punch
    parts = (a["arm1"], a["arm2"], a["fist"])
    sizes = (30, 41, 60)

    def arm(layout, fist_scale=1.5):
        for i in (2, 1, 0):
            x = int((layout["pose"][0][i] // 100) * s) + gx + layout["sh"][0] + shake[0]
            y = int((layout["pose"][1][i] // 100) * s) + gy + layout["sh"][1] + shake[1]
            sc = fist_scale if i == 2 else 1.5
            stretch(scr, parts[i], x, y, x + int(sizes[i] * sc), y + int(sizes[i] * sc))

    arm(rear)
    sprite(scr, a["golem"], gx + shake[0], gy + shake[1], s)
    arm(front, 1.5 if not punch else 2.4)
    sprite(scr, a["gauge_back"], 332, 356, 2.0)
    box(scr, 348, 430, 348 + int((1 - hp) * 282), 465, (0, 0, 0))
    needle(scr, 601, 417, speed)
    sprite(scr, a["gauge"], 332, 356, 2.0)
    digits(scr, a["numbers"], 365, 389, 12345, 2.0, 16)
    rotated(scr, a["cursor1"], 420, 200, math.radians(40), False, 200)
    rotated(scr, a["cursor2"], 420, 200, math.radians(80), False, 200)
    for x, y, r, al in effects:
        disc(scr, x, y, r, (255, 255, 255), al)
    return scr


def result_screen(a):
    scr = battle_screen(a, [], hp=0.0, speed=0.3)
    box(scr, 0, 0, 640, 480, (255, 255, 255))
    sprite(scr, a["frame"], 0, -59, 2.0)
    sprite(scr, a["frame"], 0, 375, 2.0)
    sprite(scr, a["game_over"], 110, 146, 2.0)
    digits(scr, a["numbers"], 144, 300, 31415, 4.0, 32)
    sprite(scr, a["new_record"], 129, 226, 2.0)
    return scr


def start_screen(a):
    scr = battle_screen(a, [], hp=1.0, speed=0.0)
    box(scr, 0, 230 - 56, 640, 230 + 56, (0, 0, 0))
    sprite(scr, a["go_ahead"], 120, 202, 2.0)
    return scr


def contact_sheet(entries, width=1400):
    """Every picture at the scale the game draws it, with its name, packed in rows."""
    placed = []
    x, y, row_h = 8, 8, 0
    for name, img, scale in entries:
        w, h = int(img.w * scale), int(img.h * scale)
        if x + w + 8 > width:
            x, y, row_h = 8, y + row_h + 22, 0
        placed.append((name, img, scale, x, y))
        x += max(w, len(name) * 6) + 12
        row_h = max(row_h, h)
    sheet = Canvas(width, y + row_h + 30, GREY)
    for name, img, scale, px, py in placed:
        sprite(sheet, img, px, py, scale)
        draw_text(sheet, px, py + int(img.h * scale) + 4, name, (230, 230, 230), small=True)
    return sheet
