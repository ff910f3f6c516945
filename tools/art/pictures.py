"""The game's table of pictures, read from records/pictures.h: every picture is made at the size
and with the tiles the game loads and draws it with. Run alone, it checks that the table reads
and that make_images writes exactly the pictures of the table."""
import os
import re
import sys
from collections import namedtuple

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "records", "pictures.h")

Picture = namedtuple("Picture", "name file width height across down")
_ENTRY = re.compile(r'^inline constexpr Picture (k\w+)\{"image/([^"]+)", (\d+), (\d+)(?:, (\d+), (\d+))?\};$')
_LISTED = re.compile(r"&(k\w+)")


def tile_size(p):
    return p.width // p.across, p.height // p.down


def read(path=HEADER):
    """The pictures of the table by file name; stops when the table does not read as expected."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    pictures = {}
    for line in text.splitlines():
        m = _ENTRY.match(line.strip())
        if m:
            name, file, w, h, across, down = m.groups()
            pictures[file] = Picture(name, file, int(w), int(h), int(across or 1), int(down or 1))
    listed = _LISTED.findall(text[text.find("kAll[]"):])
    if not pictures or sorted(listed) != sorted(p.name for p in pictures.values()):
        sys.exit("%s: the entries read (%d) are not the pictures listed in kAll (%d); keep one "
                 "entry a line" % (path, len(pictures), len(listed)))
    return pictures


def check(made):
    """Stops unless `made` (file name -> canvas) holds every picture of the table at its size."""
    pictures = read()
    faults = []
    for file in sorted(set(pictures) | set(made)):
        if file not in made:
            faults.append("%s: in the table, not made" % file)
        elif file not in pictures:
            faults.append("%s: made, not in the table" % file)
        elif (made[file].w, made[file].h) != (pictures[file].width, pictures[file].height):
            faults.append("%s: made %dx%d, the table says %dx%d" % (
                file, made[file].w, made[file].h, pictures[file].width, pictures[file].height))
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    sys.path.insert(0, HERE)
    import make_images
    table = read()
    missing = set(table) ^ set(make_images.picture_files())
    if missing:
        sys.exit("pictures of the table or of make_images only: %s" % ", ".join(sorted(missing)))
    print("%d pictures, as make_images writes them" % len(table))
