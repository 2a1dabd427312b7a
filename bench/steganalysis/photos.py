"""The photographs of the bench and their 512 x 512 tiles.

Only photographs of the installed packages, decoded as they are (JPEG included), colour only;
drawn, rendered and vector art is left out, and of a wallpaper shipped in several sizes only
the largest, which is the photograph itself rather than a scaled copy of it.
"""

import os

import numpy as np
from PIL import Image

TILE = 512

SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data"
PLASMA = "/usr/share/wallpapers"  # plasma-workspace-wallpapers
MATE = "/usr/share/backgrounds/mate/nature"  # mate-backgrounds

# scikit-image's colour photographs (the rest are grey, drawn or too small for one tile).
SKIMAGE_PHOTOS = ["astronaut.png", "hubble_deep_field.jpg", "retina.jpg", "ihc.png"]
# The photographs among the Plasma wallpapers; the others are drawn or rendered, and Grey is grey.
PLASMA_PHOTOS = [
    "BytheWater",
    "ColdRipple",
    "ColorfulCups",
    "DarkestHour",
    "EveningGlow",
    "FallenLeaf",
    "Kite",
    "OneStandsOut",
    "Path",
    "summer_1am",
]


def _largest(folder):
    names = os.listdir(folder)

    def pixels(name):
        w, h = os.path.splitext(name)[0].split("x")
        return int(w) * int(h)

    return os.path.join(folder, max(names, key=pixels))


def photo_paths():
    """(source name, path) of every photograph that is installed."""
    found = []
    for name in SKIMAGE_PHOTOS:
        found.append(("skimage/" + os.path.splitext(name)[0], os.path.join(SKIMAGE, name)))
    for name in PLASMA_PHOTOS:
        found.append(("plasma/" + name, _largest(os.path.join(PLASMA, name, "contents", "images"))))
    if os.path.isdir(MATE):
        for name in sorted(os.listdir(MATE)):
            found.append(("mate/" + os.path.splitext(name)[0], os.path.join(MATE, name)))
    return [(source, path) for source, path in found if os.path.exists(path)]


def tiles():
    """(source, index, rgb array) of each non-overlapping 512 x 512 tile, from the top left."""
    out = []
    for source, path in photo_paths():
        with Image.open(path) as im:
            rgb = np.asarray(im.convert("RGB"))
        rows, cols = rgb.shape[0] // TILE, rgb.shape[1] // TILE
        for r in range(rows):
            for c in range(cols):
                out.append((source, r * cols + c, rgb[r * TILE : (r + 1) * TILE, c * TILE : (c + 1) * TILE].copy()))
    return out
