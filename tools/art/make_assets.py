"""Makes all of the game's pictures, sounds and icons: python3 make_assets.py [images|sounds|icons]."""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def main():
    what = sys.argv[1:] or ["images", "sounds", "icons"]
    sys.path.insert(0, HERE)
    if "images" in what:
        import make_images
        t = time.time()
        make_images.main(ROOT)
        print("images: %.1f s" % (time.time() - t))
    if "sounds" in what:
        import make_sounds
        t = time.time()
        make_sounds.main(ROOT)
        print("sounds: %.1f s" % (time.time() - t))
    if "icons" in what:
        import art_icon
        t = time.time()
        art_icon.main(ROOT)
        print("icons: %.1f s" % (time.time() - t))


if __name__ == "__main__":
    main()
