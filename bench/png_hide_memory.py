#!/usr/bin/python3
"""Peak memory of the PNG hide (PNG in or BMP in, PNG out), in MiB a megapixel, beside what it cannot go below.

usage: bench/png_hide_memory.py VELBRANT_CLI FOLDER [--48]

FOLDER holds cover.bmp and message.txt from bench/make_bmp_cover.py; the plasma cover and the PNG covers are made
here with ImageMagick when missing, as bench/e2e_goals.py makes them. With --48 also two 48-megapixel covers: the
photo mosaic scaled to 8000 x 6000, and uniform colour noise of that size.

Each line is the peak resident size (`/usr/bin/time -f %M`, the median of three runs) of one hide, named
`<case>/velbrant`, beside `<case>/floor`: the picture's own words (4 bytes a pixel) and the resident size of the
tool's libraries, measured as the peak of the same command refusing a message that is not cipher text with
--encrypted, before it reads the picture.
"""

import os
import statistics
import subprocess
import sys


def run(args, **kw):
    return subprocess.run(args, check=True, **kw)


def make_covers(folder, large):
    plasma = os.path.join(folder, "plasma.bmp")
    if not os.path.exists(plasma):
        run(["convert", "-size", "4000x3000", "-seed", "7", "plasma:fractal", "-seed", "7", "-attenuate", "0.5",
             "+noise", "Gaussian", "-type", "truecolor", "BMP3:" + plasma])
    covers = ["cover", "plasma"]
    for cover in covers:
        png = os.path.join(folder, cover + ".png")
        if not os.path.exists(png):
            run(["convert", os.path.join(folder, cover + ".bmp"), png])
    if large:
        photo = os.path.join(folder, "photo48.png")
        if not os.path.exists(photo):
            run(["convert", os.path.join(folder, "cover.bmp"), "-resize", "200%", "-depth", "8", "-type",
                 "truecolor", photo])
        noise = os.path.join(folder, "noise48.png")
        if not os.path.exists(noise):
            run(["convert", "-size", "8000x6000", "xc:", "-seed", "3", "+noise", "Random", "-depth", "8", "-type",
                 "truecolor", noise])
    return covers


def peak_kib(command):
    peaks = []
    for _ in range(3):
        r = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
        peaks.append(int(r.stderr.split()[-1]))
    return statistics.median(peaks)


def pixels(path):
    out = run(["identify", "-format", "%w %h", path], stdout=subprocess.PIPE, text=True).stdout.split()
    return int(out[0]) * int(out[1])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    cli = os.path.abspath(sys.argv[1])
    os.chdir(sys.argv[2])
    large = "--48" in sys.argv[3:]
    make_covers(".", large)
    hide = [cli, "insert", "--no-password", "--method", "randomx", "--force"]
    # Refused before the picture is read: the libraries alone.
    libraries = peak_kib(hide + ["--encrypted", "--message", "message.txt", "cover.bmp", "out-floor.png"]) / 1024
    cases = [("cover_12MP_png", "cover.png"), ("plasma_12MP_png", "plasma.png"), ("cover_12MP_bmp", "cover.bmp"),
             ("plasma_12MP_bmp", "plasma.bmp")]
    if large:
        cases += [("photo_48MP_png", "photo48.png"), ("noise_48MP_png", "noise48.png")]
    with open("/proc/loadavg") as f:
        print(f"load average: {f.read().split()[0]}; the libraries: {libraries:.1f} MiB")
    for name, cover in cases:
        megapixels = pixels(cover) / 1e6
        floor = megapixels * 4e6 / 2**20 + libraries
        peak = peak_kib(hide + ["--message", "message.txt", cover, f"out-{name}.png"]) / 1024
        print(f"png_hide_{name}/velbrant {peak:7.1f} MiB  {peak / megapixels:5.2f} MiB/MP")
        print(f"png_hide_{name}/floor    {floor:7.1f} MiB  {floor / megapixels:5.2f} MiB/MP  "
              f"ratio {peak / floor:.2f}, beside the floor {(peak - floor) / megapixels:.2f} MiB/MP")


if __name__ == "__main__":
    main()
