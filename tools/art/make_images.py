"""Draws every picture of the game into game/image, and review sheets into tools/out."""
import os

import art_field
import art_golem
import art_manual
import art_title
import art_ui
import mockup
import pictures
from bitmap import write_bmp, write_png


def build():
    a = {
        "ground": art_field.ground_chip(),
        "mountain": art_field.mountain(),
        "fortress": art_field.fortress(),
        "castle": art_field.castle(),
        "soldier": art_field.soldier(0),
        "soldier_strip": art_field.strip([art_field.soldier(0), art_field.soldier(1)]),
        "bomb": art_field.bomb_soldier(0),
        "bomb_strip": art_field.strip([art_field.bomb_soldier(0), art_field.bomb_soldier(1)]),
        "item": art_field.repair_item(),
        "golem": art_golem.battle_golem(),
        "arm1": art_golem.arm_part(30, 11),
        "arm2": art_golem.arm_part(41, 12),
        "fist": art_golem.arm_part(60, 13, knuckles=True),
        "title_golem": art_title.title_golem(),
        "rut": art_title.rut(),
        "title_logo": art_ui.title_logo(),
        "choice_strip": art_ui.choice_strip(),
        "frame": art_ui.frame_band(),
        "number_strip": art_ui.number_strip(),
        "cursor1": art_ui.cursor_outer(),
        "cursor2": art_ui.cursor_inner(),
        "gauge": art_ui.hp_gauge_frame(),
        "gauge_back": art_ui.hp_gauge_back(),
        "go_ahead": art_ui.go_ahead_logo(),
        "game_over": art_ui.game_over_logo(),
        "new_record": art_ui.new_record_logo(),
    }
    table = pictures.read()
    numbers = table["14_g_number.bmp"]
    w, h = pictures.tile_size(numbers)
    a["numbers"] = [a["number_strip"].crop(w * i, 0, w, h) for i in range(numbers.across)]
    choices = table["16_t_choice_logo.bmp"]
    w, h = pictures.tile_size(choices)
    a["choice"] = [a["choice_strip"].crop(0, h * i, w, h) for i in range(choices.down)]
    a["manual"] = art_manual.pages(a)
    return a


FILES = [
    ("17_t_golem.bmp", "title_golem"), ("15_title_logo.bmp", "title_logo"),
    ("19_t_rut.bmp", "rut"), ("16_t_choice_logo.bmp", "choice_strip"),
    ("18_tg_frame.bmp", "frame"), ("04_tg_ground_chip.bmp", "ground"),
    ("14_g_number.bmp", "number_strip"), ("25_g_cursor_1.bmp", "cursor1"),
    ("26_g_cursor_2.bmp", "cursor2"), ("00_g_golem.bmp", "golem"),
    ("01_g_golem_ude1.bmp", "arm1"), ("02_g_golem_ude2.bmp", "arm2"),
    ("03_g_golem_ude3.bmp", "fist"), ("05_tg_mountain.bmp", "mountain"),
    ("06_g_fortress.bmp", "fortress"), ("07_g_castle.bmp", "castle"),
    ("10_g_E_item.bmp", "item"), ("08_g_soldier.bmp", "soldier_strip"),
    ("09_g_bomb_soldier.bmp", "bomb_strip"), ("12_g_HP_gauge.bmp", "gauge"),
    ("13_g_HP_gauge_back.bmp", "gauge_back"), ("20_g_logo_go_ahead.bmp", "go_ahead"),
    ("21_g_logo_game_over.bmp", "game_over"), ("32_g_new_record.bmp", "new_record"),
]

def manual_file(i):
    return "%d_t_manual%d.bmp" % (27 + i, i + 1)


def picture_files():
    return [name for name, _ in FILES] + [manual_file(i) for i in range(5)]


# name, key, the scale the game draws it at
SHEET = [
    ("00_g_golem x1.5", "golem", 1.5), ("01 ude1 x1.5", "arm1", 1.5), ("02 ude2 x1.5", "arm2", 1.5),
    ("03 fist x1.5", "fist", 1.5), ("03 fist x3", "fist", 3.0),
    ("17_t_golem x2", "title_golem", 2.0), ("19_t_rut x2", "rut", 2.0),
    ("15_title_logo x2", "title_logo", 2.0), ("16_t_choice_logo x2", "choice_strip", 2.0),
    ("18_tg_frame x2", "frame", 2.0), ("05_tg_mountain x1", "mountain", 1.0),
    ("05_tg_mountain x3", "mountain", 3.0), ("06_g_fortress", "fortress", 1.0),
    ("07_g_castle", "castle", 1.0), ("08_g_soldier", "soldier_strip", 1.0),
    ("09_g_bomb_soldier", "bomb_strip", 1.0), ("10_g_E_item x2", "item", 2.0),
    ("04 ground", "ground", 1.0), ("14_g_number x2", "number_strip", 2.0),
    ("14_g_number x4", "number_strip", 4.0), ("25 cursor1", "cursor1", 1.0),
    ("26 cursor2", "cursor2", 1.0), ("13 gauge back x2", "gauge_back", 2.0),
    ("12 gauge x2", "gauge", 2.0), ("20 go ahead x2", "go_ahead", 2.0),
    ("21 game over x2", "game_over", 2.0), ("32 new record x2", "new_record", 2.0),
]


def main(root):
    image_dir = os.path.join(root, "game", "image")
    out_dir = os.path.join(root, "tools", "out")
    os.makedirs(image_dir, exist_ok=True)
    os.makedirs(out_dir, exist_ok=True)
    a = build()
    made = {name: a[key] for name, key in FILES}
    made.update((manual_file(i), page) for i, page in enumerate(a["manual"]))
    pictures.check(made)
    for name, canvas in made.items():
        write_bmp(canvas, os.path.join(image_dir, name))
    entries = [(n, a[k], s) for n, k, s in SHEET]
    entries += [("%d_t_manual%d" % (27 + i, i + 1), p, 1.0) for i, p in enumerate(a["manual"])]
    write_png(mockup.contact_sheet(entries), os.path.join(out_dir, "contact_sheet.png"))
    write_png(mockup.title_screen(a), os.path.join(out_dir, "mock_title.png"))
    write_png(mockup.title_screen(a, manual_page=0), os.path.join(out_dir, "mock_manual.png"))
    units = [(a["mountain"], 300, -40, 2.2), (a["mountain"], 40, 60, 1.0),
             (a["castle"], 460, 150, 1),
             (a["fortress"], 250, 240, 1), (a["item"], 520, 290, 2), (a["bomb"], 200, 170, 1),
             (a["bomb"], 380, 300, 1)]
    units += [(a["soldier"], 330 + i * 17, 150 + i * 9, 1) for i in range(8)]
    write_png(mockup.battle_screen(a, units, effects=[(470, 180, 30, 200)]),
              os.path.join(out_dir, "mock_battle.png"))
    punch = ((2400, 6000, 13000), (-2400, -6000, -13000))
    write_png(mockup.battle_screen(a, units[:3], hp=0.3, speed=1.0, punch=punch, shake=(6, 2)),
              os.path.join(out_dir, "mock_punch.png"))
    write_png(mockup.start_screen(a), os.path.join(out_dir, "mock_start.png"))
    write_png(mockup.result_screen(a), os.path.join(out_dir, "mock_result.png"))
