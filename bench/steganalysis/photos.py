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
LOMIRI = "/usr/share/backgrounds"  # lomiri-wallpapers-16.04 and lomiri-wallpapers-20.04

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


# Photographs that no rule was chosen on: those of lomiri-wallpapers-16.04 (umang is drawn).
HELD_OUT_PHOTOS = [
    "Bridge_by_Sander_Klootwijk",
    "Dragonfly_by_Bolly",
    "Picture_0B_by_freespace",
    "Picture_1A_by_freespace",
    "Wine_by_Jakkub_Mede",
    "aitzgorri_by_Aitzol_Berasategi",
    "analogpattern_by_Peter_Nerlich",
    "free_by_Peter_Nerlich",
    "friends_by_Aitzol_Berasategi",
    "greentock_by_Peter_Nerlich",
    "life_by_Aitzol_Berasategi",
    "picosdeeuropa_by_Aitzol_Berasategi",
    "seeding_by_Clements_Engelhardt",
    "sunset_by_Aitzol_Berasategi",
]
# A second set no rule was chosen on: the one photograph of lomiri-wallpapers-20.04 (its Fossa, Infinite-Sea and
# Painting-Colors are drawn). The other wallpapers installed (Plasma's and MATE's beyond the bench's, the
# ukui-wallpapers of /usr/share/backgrounds) are drawn or rendered.
HELD_OUT_20_PHOTOS = ["Kleiber_by_Lukas_Baubkus"]
HELD_OUT_SETS = {"lomiri": ("lomiri/", HELD_OUT_PHOTOS), "lomiri20": ("lomiri20/", HELD_OUT_20_PHOTOS)}


def _largest(folder):
    names = os.listdir(folder)

    def pixels(name):
        w, h = os.path.splitext(name)[0].split("x")
        return int(w) * int(h)

    return os.path.join(folder, max(names, key=pixels))


def photo_paths(held_out=""):
    """(source name, path) of every photograph that is installed: the bench's, or those of a held-out set."""
    if held_out:
        prefix, names = HELD_OUT_SETS[held_out]
        found = [(prefix + name, os.path.join(LOMIRI, name + ".jpg")) for name in names]
        return [(source, path) for source, path in found if os.path.exists(path)]
    found = []
    for name in SKIMAGE_PHOTOS:
        found.append(("skimage/" + os.path.splitext(name)[0], os.path.join(SKIMAGE, name)))
    for name in PLASMA_PHOTOS:
        found.append(("plasma/" + name, _largest(os.path.join(PLASMA, name, "contents", "images"))))
    if os.path.isdir(MATE):
        for name in sorted(os.listdir(MATE)):
            found.append(("mate/" + os.path.splitext(name)[0], os.path.join(MATE, name)))
    return [(source, path) for source, path in found if os.path.exists(path)]


def tiles(held_out=""):
    """(source, index, rgb array) of each non-overlapping 512 x 512 tile, from the top left."""
    out = []
    for source, path in photo_paths(held_out):
        with Image.open(path) as im:
            rgb = np.asarray(im.convert("RGB"))
        rows, cols = rgb.shape[0] // TILE, rgb.shape[1] // TILE
        for r in range(rows):
            for c in range(cols):
                out.append((source, r * cols + c, rgb[r * TILE : (r + 1) * TILE, c * TILE : (c + 1) * TILE].copy()))
    return out
