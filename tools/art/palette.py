"""The one palette every picture is drawn from, and the light that shades them all.

Ramps run from dark to light. Light comes from the upper left and a little from the front, so
tops and left faces are lit and lower right faces fall into shade. No colour comes near the
transparent key (128, 128, 255).
"""

INK = (22, 17, 20)          # outlines
SHADOW = (40, 33, 36)

STONE = [(46, 41, 44), (66, 60, 61), (90, 83, 81), (117, 109, 103), (146, 138, 126),
         (178, 170, 154), (210, 203, 186), (236, 232, 218)]
EARTH = [(52, 36, 28), (78, 54, 37), (106, 76, 50), (136, 100, 64), (164, 126, 82),
         (194, 156, 106), (220, 188, 138)]
MOSS = [(34, 52, 32), (52, 78, 40), (78, 106, 46), (112, 138, 56), (152, 170, 74),
        (196, 204, 110)]
RED = [(72, 20, 28), (112, 30, 36), (158, 44, 42), (202, 72, 52), (232, 118, 78)]
GOLD = [(104, 58, 22), (160, 94, 30), (208, 140, 44), (240, 186, 70), (252, 224, 128),
        (255, 246, 200)]
TEAL = [(18, 52, 60), (24, 90, 98), (34, 138, 140), (70, 190, 182), (146, 232, 214),
        (222, 255, 246)]
NAVY = [(30, 34, 58), (46, 54, 84), (66, 80, 110)]
SKIN = [(136, 84, 60), (190, 128, 90), (226, 172, 130)]
SNOW = [(150, 160, 170), (196, 206, 212), (238, 244, 246)]
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# Unit light vector pointing toward the light: upper left, somewhat toward the viewer.
LIGHT = (-0.55, -0.62, 0.56)


def all_colours():
    out = [INK, SHADOW, WHITE, BLACK]
    for ramp in (STONE, EARTH, MOSS, RED, GOLD, TEAL, NAVY, SKIN, SNOW):
        out += ramp
    return out
