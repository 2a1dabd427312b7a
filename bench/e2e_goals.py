#!/usr/bin/python3
"""The end-to-end goals of the tool beside steghide 0.5.1, on the 12-megapixel covers, in one interleaved run.

usage: bench/e2e_goals.py VELBRANT_CLI FOLDER [ROUNDS]

FOLDER holds cover.bmp and message.txt from bench/make_bmp_cover.py; the plasma cover and both covers as PNG are
made here with ImageMagick when missing. Each round runs every command twice under `hyperfine -N`, one command after
the other, so that a burst of load on the machine lands on every side of a ratio; the medians over all rounds are
printed with the ratios and the peak memory (`/usr/bin/time -f %M`) of each hide.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile


def run(args, **kw):
    return subprocess.run(args, check=True, **kw)


def make_covers(folder):
    plasma = os.path.join(folder, "plasma.bmp")
    if not os.path.exists(plasma):
        # A fixed seed: the same cover every run.
        run(["convert", "-size", "4000x3000", "-seed", "7", "plasma:fractal", "-seed", "7", "-attenuate", "0.5",
             "+noise", "Gaussian", "-type", "truecolor", "BMP3:" + plasma])
    for cover in ("cover", "plasma"):
        png = os.path.join(folder, cover + ".png")
        if not os.path.exists(png):
            run(["convert", os.path.join(folder, cover + ".bmp"), png])


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    cli = os.path.abspath(sys.argv[1])
    folder = sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    os.chdir(folder)
    make_covers(".")
    hide = cli + " insert --no-password --method randomx --message message.txt --force "
    commands = {}
    for c in ("cover", "plasma"):
        commands[f"{c}: velbrant BMP hide"] = hide + f"{c}.bmp out-{c}-v.bmp"
        commands[f"{c}: velbrant PNG hide"] = hide + f"{c}.png out-{c}-v.png"
        commands[f"{c}: steghide BMP hide"] = (f"steghide embed -cf {c}.bmp -ef message.txt -sf out-{c}-s.bmp"
                                               " -p pass -q -f")
        commands[f"{c}: velbrant find (BMP)"] = cli + f" extract --no-password out-{c}-v.bmp"
        commands[f"{c}: velbrant find (PNG)"] = cli + f" extract --no-password out-{c}-v.png"
        commands[f"{c}: steghide extract"] = f"steghide extract -sf out-{c}-s.bmp -p pass -xf ext-{c}-s.txt -q -f"
        # No goal: the quiet look of a picture without a message, which every insert pays first.
        commands[f"{c}: velbrant extract, none"] = cli + f" extract --no-password {c}.bmp"
    # Every output exists before the first timed run, so each run replaces a file.
    for name, command in commands.items():
        subprocess.run(command.split(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times = {name: [] for name in commands}
    loads = [load_average()]
    with tempfile.TemporaryDirectory() as tmp:
        for r in range(rounds):
            out = os.path.join(tmp, f"r{r}.json")
            run(["hyperfine", "-N", "-i", "-w", "1", "-r", "2", "--style", "none", "--export-json", out]
                + list(commands.values()), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(out) as f:
                for name, result in zip(commands, json.load(f)["results"]):
                    times[name] += result["times"]
            loads.append(load_average())
    median = {name: statistics.median(t) * 1000 for name, t in times.items()}
    print(f"load average (1 min) during the run: {' '.join(loads)}")
    for name, t in median.items():
        print(f"{name:32s} {t:8.1f} ms (median of {len(times[name])})")
    for c in ("cover", "plasma"):
        steg = median[f"{c}: steghide BMP hide"]
        print(f"{c}: BMP hide ratio {median[f'{c}: velbrant BMP hide'] / steg:.2f} (goal 0.25), "
              f"PNG hide ratio {median[f'{c}: velbrant PNG hide'] / steg:.2f} (goal 0.8), "
              f"find ratio {median[f'{c}: velbrant find (BMP)'] / median[f'{c}: steghide extract']:.2f} (BMP), "
              f"{median[f'{c}: velbrant find (PNG)'] / median[f'{c}: steghide extract']:.2f} (PNG) (goal 0.3)")
    for name, command in commands.items():
        if name.endswith(" hide"):
            r = subprocess.run(["/usr/bin/time", "-f", "%M"] + command.split(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, check=True)
            print(f"{name:32s} peak {int(r.stderr.split()[-1]) / 1024:.1f} MB")


if __name__ == "__main__":
    main()
