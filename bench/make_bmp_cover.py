#!/usr/bin/python3
"""Writes the cover and the message of the 12-megapixel BMP hide (bench/README.md) into a folder.

cover.bmp: a 4000 x 3000 24-bit BMP mosaic of the sample photographs Debian's python3-skimage ships, tiled and
mirrored as the imaging benchmarks' photo mosaic is; message.txt: 1 KiB of plain text. The same files every run.
Debian's own python3 (/usr/bin/python3) is the one that sees python3-skimage.
"""

import os
import struct
import sys

import numpy as np
from skimage import io

PHOTO_FOLDER = "/usr/lib/python3/dist-packages/skimage/data"
PHOTOS = ["astronaut.png", "coffee.png", "chelsea.png", "motorcycle_left.png", "rocket.jpg",
          "hubble_deep_field.jpg", "retina.jpg", "ihc.png"]
WIDTH, HEIGHT = 4000, 3000
MESSAGE_BYTES = 1024


def photo(name):
    image = io.imread(os.path.join(PHOTO_FOLDER, name))
    if image.ndim == 2:
        image = np.stack([image] * 3, axis=-1)
    return np.ascontiguousarray(image[:, :, :3].astype(np.uint8))


def mosaic():
    photos = [photo(name) for name in PHOTOS]
    picture = np.zeros((HEIGHT, WIDTH, 3), dtype=np.uint8)
    tile = 0
    top = 0
    while top < HEIGHT:
        row_height = HEIGHT - top
        left = 0
        while left < WIDTH:
            image = photos[tile % len(photos)]
            if (tile // len(photos)) % 2 == 1:
                image = image[:, ::-1]
            if (tile // 3) % 2 == 1:
                image = image[::-1, :]
            w = min(image.shape[1], WIDTH - left)
            h = min(image.shape[0], HEIGHT - top)
            row_height = min(row_height, h)
            picture[top:top + h, left:left + w] = image[:h, :w]
            left += w
            tile += 1
        top += row_height
    return picture


def bmp_bytes(picture):
    height, width, _ = picture.shape
    stride = (width * 3 + 3) // 4 * 4
    rows = np.zeros((height, stride), dtype=np.uint8)
    rows[:, :width * 3] = picture[::-1, :, ::-1].reshape(height, width * 3)  # bottom-up, blue green red
    pixels = rows.tobytes()
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    return header + info + pixels


def message():
    line = "The meadows lie white under the snow; the lake is frozen from shore to shore.\n"
    text = (line * (MESSAGE_BYTES // len(line) + 1))[:MESSAGE_BYTES - 1] + "\n"
    return text.encode("ascii")


def write_new(path, data):
    # Whole or not at all: a run cut short leaves no cover that looks right but is not.
    partial = path + ".part"
    with open(partial, "wb") as f:
        f.write(data)
    os.replace(partial, path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    if len(sys.argv) > 2 or not os.path.isdir(folder):
        sys.exit("usage: make_bmp_cover.py [FOLDER]   (FOLDER must exist; default: the current folder)")
    write_new(os.path.join(folder, "cover.bmp"), bmp_bytes(mosaic()))
    write_new(os.path.join(folder, "message.txt"), message())


if __name__ == "__main__":
    main()
