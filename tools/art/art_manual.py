"""The five manual pages: how to play, in words and small pictures, on a slate panel."""
import math

from bitmap import Canvas
from font import draw_text, text_width
from palette import INK, SHADOW, STONE, GOLD, TEAL, RED, WHITE
from paint import fill_rect, fill_ellipse, fill_polygon, line, hash01, outline

W, H = 559, 399
TEXT = STONE[7]
MARKS = {"*": GOLD[4], "_": TEAL[4], "#": RED[4]}


def _panel():
    cv = Canvas(W, H)
    for y in range(H):
        for x in range(W):
            c = STONE[0]
            if hash01(x // 3, y // 3, 91) < 0.12:
                c = SHADOW
            cv.px[y * W + x] = c
    for i, c in enumerate((INK, STONE[3], STONE[5], STONE[3], INK)):
        for x in range(i, W - i):
            cv.set(x, i, c)
            cv.set(x, H - 1 - i, c)
        for y in range(i, H - i):
            cv.set(i, y, c)
            cv.set(W - 1 - i, y, c)
    return cv


def rich(cv, x, y, text, scale=2):
    """Text where *gold*, _teal_ and #red# spans stand out; returns the x after it."""
    colour = TEXT
    cx = x
    for ch in text:
        if ch in MARKS:
            colour = MARKS[ch] if colour == TEXT else TEXT
            continue
        cx = draw_text(cv, cx, y, ch, colour, scale=scale, shadow=INK)
    return cx


def _page(title, number):
    cv = _panel()
    draw_text(cv, 22, 16, title, GOLD[4], scale=3, shadow=INK)
    tag = "%d/5" % number
    draw_text(cv, W - 22 - text_width(tag) * 2, 20, tag, STONE[5], scale=2, shadow=INK)
    for x in range(20, W - 20):
        cv.set(x, 44, GOLD[1])
        cv.set(x, 45, INK)
    foot = "LEFT CLICK: next page    RIGHT CLICK: close"
    draw_text(cv, (W - text_width(foot) * 2) // 2, H - 28, foot, STONE[5], scale=2, shadow=INK)
    return cv


def _lines(cv, x, y, lines, step=22):
    for i, s in enumerate(lines):
        rich(cv, x, y + i * step, s)


def mouse(highlight):
    """A mouse seen from above with one button lit: 'left', 'right' or 'middle'."""
    cv = Canvas(30, 44)
    fill_ellipse(cv, 15, 22, 13.5, 20.5, STONE[5])
    fill_ellipse(cv, 13, 20, 10, 16, STONE[6])
    for y in range(2, 18):
        cv.set(15, y, INK)
    for x in range(2, 28):
        cv.set(x, 17, INK)
    lit = GOLD[3]
    if highlight == "left":
        fill_polygon(cv, [(3, 16), (3, 9), (7, 4), (14, 2), (14, 16)], lit)
    if highlight == "right":
        fill_polygon(cv, [(16, 2), (23, 4), (27, 9), (27, 16), (16, 16)], lit)
    fill_rect(cv, 13, 6, 18, 14, GOLD[4] if highlight == "middle" else STONE[2])
    outline(cv, INK)
    return cv


def _arrow(cv, x0, y, x1, colour=GOLD[4]):
    for yy in (y - 1, y, y + 1):
        line(cv, x0, yy, x1 - 6, yy, colour)
    fill_polygon(cv, [(x1 - 7, y - 6), (x1, y + 0.5), (x1 - 7, y + 7)], colour)


def page1(a):
    cv = _page("HOW TO PLAY", 1)
    _lines(cv, 24, 62, [
        "Your golem walks on without end.",
        "The *distance* it covers is your *score*.",
        "",
        "Every action costs _HP_: charging a fist,",
        "punching and dashing all wear it down.",
        "When HP reaches #0#, the game is over.",
    ])
    gx, gy = 124, 214
    cv.blit(a["gauge_back"].scaled(2), gx, gy)
    fill_rect(cv, gx + 16, gy + 74, gx + 16 + 84, gy + 74 + 35, (0, 0, 0))
    cv.blit(a["gauge"].scaled(2), gx, gy)
    for k, ch in enumerate("0000012345"):
        cv.blit(a["numbers"][int(ch)].scaled(2), gx + 33 + 16 * k, gy + 33)
    cv.blit(a["numbers"][10].scaled(2), gx + 33 + 160, gy + 33)
    # needle at two thirds of top speed
    t = math.radians(180 + 120)
    px, py = gx + 269, gy + 61
    for i in range(26):
        line(cv, px, py, px + math.cos(t) * 26, py + math.sin(t) * 26, WHITE)
    rich(cv, 30, 210, "*score*")
    line(cv, 90, 218, gx + 30, gy + 45, GOLD[4])
    rich(cv, 452, 200, "*speed*")
    line(cv, 470, 216, gx + 276, gy + 36, GOLD[4])
    rich(cv, 30, 300, "_HP_")
    line(cv, 62, 308, gx + 20, gy + 92, TEAL[4])
    rich(cv, 136, 346, "Lost HP turns black from the left.")
    return cv


def page2(a):
    cv = _page("THE ARMS", 2)
    cv.blit(mouse("right").scaled(2), 26, 62)
    _lines(cv, 96, 66, ["#RIGHT# button: the *front arm*.", "", "_LEFT_ button: the *rear arm*."])
    cv.blit(mouse("left").scaled(2), 26, 62 + 92 - 4)
    _lines(cv, 96, 150, ["*Hold* a button to charge: the fist",
                         "grows and costs 1 HP every moment."])
    _lines(cv, 96, 210, ["*Release* it to punch at the cursor.", "A punch costs 100 HP."])
    fist = a["fist"]
    cv.blit(fist, 70, 272)
    _arrow(cv, 140, 302, 190)
    cv.blit(fist.resized(96, 96), 204, 254)
    _arrow(cv, 316, 302, 384)
    cur = Canvas(32, 32)
    cur.blit(a["cursor1"], 0, 0)
    cur.blit(a["cursor2"], 0, 0)
    cv.blit(cur.scaled(2), 404, 270)
    rich(cv, 64, 348, "charge")
    rich(cv, 186, 348, "bigger fist")
    rich(cv, 400, 348, "punch!")
    return cv


def page3(a):
    cv = _page("THE DASH", 3)
    cv.blit(mouse("middle").scaled(2), 26, 62)
    _lines(cv, 96, 66, [
        "*MIDDLE* button: dash.",
        "The golem charges at top speed for",
        "two seconds and knocks away all it",
        "touches, unharmed.",
        "Each moment of a dash costs 10 HP,",
        "about 1200 HP for the whole dash.",
    ])
    # the golem's fist rushing ahead with speed lines, a soldier and a mountain thrown aside
    for k in range(6):
        y = 262 + k * 12
        line(cv, 40 + k * 9, y, 170 + k * 5, y, STONE[4 if k % 2 else 3])
    cv.blit(a["fist"].scaled(2), 170, 236)
    cv.blit(a["mountain"], 340, 232)
    cv.blit(a["soldier"].scaled(3), 310, 300)
    cv.blit(a["bomb"].scaled(2), 470, 280)
    for x, y in ((322, 286), (470, 262), (460, 236)):
        line(cv, x, y, x + 14, y - 14, GOLD[4])
        line(cv, x + 1, y, x + 15, y - 14, GOLD[4])
    return cv


def page4(a):
    cv = _page("THE FIELD", 4)
    rows = [
        (a["mountain"].resized(58, 48), ["*Mountain*: punch it for _+150 HP_.",
                                         "Run into it fast: #-500 HP#, slows you.",
                                         "Run into it slowly: it only stops you."]),
        (a["soldier"].scaled(4), ["*Soldier*: trampled when you are fast;",
                                  "when you are slow he hurts, #-50 HP#."]),
        (a["bomb"].scaled(2), ["*Bomb soldier*: always hurts,",
                               "#-100 HP#, and slows you down."]),
        (a["castle"].resized(56, 45), ["*Fortress*, *castle*: trampled under foot.",
                                       "They send out soldiers."]),
    ]
    y = 58
    for img, text in rows:
        cv.blit(img, 20 + (64 - img.w) // 2, y + max(0, (len(text) * 22 - img.h) // 2))
        _lines(cv, 96, y + 2, text)
        y += max(img.h, len(text) * 22) + 14
    return cv


def page5(a):
    cv = _page("REPAIR AND SCORE", 5)
    cv.blit(a["item"].scaled(2), 24, 60)
    _lines(cv, 96, 66, ["*Repair crystal*: walk into it for",
                        "_+1000 HP_. One turns up every so often."])
    cv.blit(a["mountain"].resized(58, 48), 20, 136)
    _lines(cv, 96, 144, ["Punching a *mountain* mends you too:", "_+150 HP_ each."])
    _lines(cv, 24, 206, ["The *distance* walked is your *score*; the",
                         "best is kept for next time. Beat it and",
                         "the game shows:"])
    cv.blit(a["new_record"], (W - a["new_record"].w) // 2, 276)
    x0 = (W - 176) // 2
    for k, ch in enumerate("0000031415"):
        cv.blit(a["numbers"][int(ch)].scaled(2), x0 + 16 * k, 316)
    cv.blit(a["numbers"][10].scaled(2), x0 + 160, 316)
    return cv


def pages(a):
    return [page1(a), page2(a), page3(a), page4(a), page5(a)]
