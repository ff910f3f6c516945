"""Writes the sound effects and the music loops into game/sound."""
import os

import music
import sfx
from synth import write_wav


def main(root, only=None):
    sound_dir = os.path.join(root, "game", "sound")
    os.makedirs(sound_dir, exist_ok=True)
    if only in (None, "sfx"):
        for name, make in sfx.EFFECTS:
            write_wav(os.path.join(sound_dir, name), [make()])
    if only in (None, "music"):
        music.main(sound_dir, os.path.join(root, "tools", "out"))
