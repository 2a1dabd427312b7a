#!/usr/bin/python3
"""Trained detectors against Velbrant's hiding, on photo tiles. See README.md beside this file.

  run.py detect   [options]   P_E of the SPAM detectors per method and payload
  run.py readout  [options]   the figures of `velbrant-cli analyse` on the same covers and stegos
"""

import argparse
import json
import multiprocessing
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import detector  # noqa: E402
import photos  # noqa: E402
import spam  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TOOL = os.path.join(HERE, "..", "..", "build", "src", "cli", "velbrant-cli")
METHODS = {
    "randomx": ["--method", "randomx"],
    "harder": ["--method", "randomx", "--harder"],
    "adaptive": ["--method", "adaptive"],
}
METHOD_NAMES = {
    "randomx": "Random X plain",
    "harder": 'Random X "Harder to detect"',
    "adaptive": "Adaptive",
}
MESSAGE_SEED = 20261231
INSERT_TRIES = 4

# Set in each worker by _init.
_settings = {}


def _init(settings):
    _settings.update(settings)


def _variant_path(work, variant, tile):
    return os.path.join(work, variant, "%04d.png" % tile)


def _largest_randomx(tool, cover):
    out = subprocess.run([tool, "capacity", "--json", cover], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["randomx"]["largest_message"]


def _message(tile, payload, length):
    rng = np.random.default_rng([MESSAGE_SEED, tile, int(round(payload * 1000))])
    return rng.integers(0, 256, length, dtype=np.uint8).tobytes()


def _make_stego(tile, method, payload):
    work = _settings["work"]
    cover = _variant_path(work, "cover", tile)
    out = _variant_path(work, "%s-%d" % (method, round(payload * 100)), tile)
    if os.path.exists(out):
        return out
    tool = _settings["adaptive_tool"] if method == "adaptive" else _settings["tool"]
    length = max(1, int(round(payload * _largest_randomx(_settings["tool"], cover))))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.NamedTemporaryFile(dir=os.path.dirname(out), suffix=".msg") as message:
        message.write(_message(tile, payload, length))
        message.flush()
        partial = out + ".part.png"
        command = [tool, "-q", "insert", "--no-password", *METHODS[method], "--message", message.name, "--force"]
        # A failure is reported and tried again; a tile that fails every time is left out of
        # this method and payload, and the table says how many were.
        for attempt in range(INSERT_TRIES):
            run = subprocess.run(command + [cover, partial], capture_output=True, text=True)
            if run.returncode == 0:
                break
            print("insert failed (%s, tile %d, try %d): %s" % (method, tile, attempt + 1, run.stderr.strip()), file=sys.stderr)
        else:
            return None
        os.replace(partial, out)
    return out


def _features_job(job):
    tile, variant = job
    if variant == "cover":
        path = _variant_path(_settings["work"], "cover", tile)
    else:
        method, percent = variant.rsplit("-", 1)
        path = _make_stego(tile, method, int(percent) / 100.0)
        if path is None:
            return tile, variant, np.full(spam.PLANE_FEATURES, np.nan), np.full(2 * spam.PLANE_FEATURES, np.nan)
    with Image.open(path) as im:
        rgb = np.asarray(im.convert("RGB"))
    return tile, variant, spam.channel_spam(rgb), spam.colour_spam(rgb)


def prepare_covers(work, limit, held_out=""):
    """The cover tiles as PNG files and the source of each, kept in WORK."""
    index_path = os.path.join(work, "tiles.json")
    if os.path.exists(index_path):
        with open(index_path) as f:
            index = json.load(f)
        if index and index[0].get("limit") == limit and index[0].get("held_out", "") == held_out:
            return index
    index = []
    os.makedirs(os.path.join(work, "cover"), exist_ok=True)
    for i, (source, number, rgb) in enumerate(photos.tiles(held_out)):
        if limit is not None and i >= limit:
            break
        Image.fromarray(rgb).save(_variant_path(work, "cover", i))
        index.append({"source": source, "tile": number, "limit": limit, "held_out": held_out})
    with open(index_path, "w") as f:
        json.dump(index, f, indent=0)
    return index


def load_features(work, variants, tiles, settings, processes):
    """{variant: (channel SPAM rows, colour SPAM rows)}, computed once and kept in WORK."""
    result = {}
    todo = []
    for v in variants:
        cache = os.path.join(work, "features-%s.npz" % v)
        if os.path.exists(cache):
            with np.load(cache) as f:
                if f["channel"].shape[0] == tiles:
                    result[v] = (f["channel"], f["colour"])
                    continue
        todo.append(v)
    if todo:
        jobs = [(t, v) for v in todo for t in range(tiles)]
        channel = {v: np.zeros((tiles, spam.PLANE_FEATURES)) for v in todo}
        colour = {v: np.zeros((tiles, 2 * spam.PLANE_FEATURES)) for v in todo}
        with multiprocessing.Pool(processes, initializer=_init, initargs=(settings,)) as pool:
            for done, (t, v, ch, co) in enumerate(pool.imap_unordered(_features_job, jobs, chunksize=4), 1):
                channel[v][t] = ch
                colour[v][t] = co
                if done % 200 == 0:
                    print("  features %d of %d" % (done, len(jobs)), file=sys.stderr)
        for v in todo:
            np.savez(os.path.join(work, "features-%s.npz" % v), channel=channel[v], colour=colour[v])
            result[v] = (channel[v], colour[v])
    return result


def source_splits(index, splits):
    """Boolean train masks over the tiles: half the tiles' sources train, the rest test."""
    sources = sorted({t["source"] for t in index})
    per_source = {s: sum(1 for t in index if t["source"] == s) for s in sources}
    masks = []
    for k in range(splits):
        order = np.random.default_rng([7, k]).permutation(len(sources))
        train, count = set(), 0
        for i in order:
            if count >= len(index) / 2:
                break
            train.add(sources[i])
            count += per_source[sources[i]]
        masks.append(np.array([t["source"] in train for t in index]))
    return masks


def error_over_splits(covers, stegos, masks):
    # Tiles whose insert failed are left out on both sides, covers with them.
    made = ~np.isnan(stegos[:, 0])
    errors = []
    for train in masks:
        fit, test = train & made, ~train & made
        score = detector.train(covers[fit], stegos[fit])
        errors.append(detector.error_probability(score(covers[test]), score(stegos[test])))
    return float(np.median(errors)), float(np.min(errors)), float(np.max(errors))


def error_trained_elsewhere(train_covers, train_stegos, covers, stegos):
    """P_E on every tile here of a detector trained on every tile of another folder."""
    fit = ~np.isnan(train_stegos[:, 0])
    made = ~np.isnan(stegos[:, 0])
    score = detector.train(train_covers[fit], train_stegos[fit])
    error = detector.error_probability(score(covers[made]), score(stegos[made]))
    return error, error, error


def trained_features(work, variant):
    path = os.path.join(work, "features-%s.npz" % variant)
    if not os.path.exists(path):
        sys.exit("%s is missing: run `run.py detect` there with the same methods and payloads first" % path)
    with np.load(path) as f:
        return f["channel"], f["colour"]


def detect(args):
    settings = {"work": args.work, "tool": args.tool, "adaptive_tool": args.adaptive_tool}
    index = prepare_covers(args.work, args.max_tiles, args.held_out)
    methods = args.methods.split(",")
    payloads = [float(p) for p in args.payloads.split(",")]
    variants = ["cover"] + ["%s-%d" % (m, round(p * 100)) for m in methods for p in payloads]
    features = load_features(args.work, variants, len(index), settings, args.processes)
    sources = sorted({t["source"] for t in index})
    if args.trained_on:
        # Too few photographs to split: the detector learns every tile of the other folder instead.
        trained = {v: trained_features(args.trained_on, v) for v in variants}
        print("%d tiles from %d photographs, the detector trained on %s" % (len(index), len(sources), args.trained_on))
    else:
        masks = source_splits(index, args.splits)
        print("%d tiles from %d photographs, %d splits by photograph" % (len(index), len(sources), args.splits))
    rows = []
    for m in methods:
        for p in payloads:
            v = "%s-%d" % (m, round(p * 100))
            row = {"method": m, "payload": p, "left_out": int(np.isnan(features[v][0][:, 0]).sum())}
            for k, name in enumerate(["channel", "colour"]):
                if args.trained_on:
                    row[name] = error_trained_elsewhere(trained["cover"][k], trained[v][k], features["cover"][k], features[v][k])
                else:
                    row[name] = error_over_splits(features["cover"][k], features[v][k], masks)
            rows.append(row)
    print("| method | payload | SPAM-686 per channel (averaged over R, G, B) | colour SPAM (R-G, B-G, 1,372) | tiles left out |")
    print("|---|---|---|---|---|")
    for r in rows:
        print(
            "| %s | %d %% | %.3f (%.3f-%.3f) | %.3f (%.3f-%.3f) | %d |"
            % ((METHOD_NAMES[r["method"]], round(r["payload"] * 100)) + r["channel"] + r["colour"] + (r["left_out"],))
        )
    with open(os.path.join(args.work, "detect.json"), "w") as f:
        json.dump(rows, f, indent=1)


def _analyse_job(job):
    tool, cover, path = job
    out = subprocess.run([tool, "analyse", "--json", path], check=True, capture_output=True, text=True).stdout
    figures = json.loads(out)
    with Image.open(cover) as a, Image.open(path) as b:
        changed = np.mean(np.asarray(a.convert("RGB")) != np.asarray(b.convert("RGB")))
    figures["changed"] = float(changed)
    return figures


def readout(args):
    index = prepare_covers(args.work, args.max_tiles, args.held_out)
    variants = ["cover"] + ["%s-%d" % (m, p) for m in args.methods.split(",") for p in (5, 10, 30)]
    jobs = []
    for v in variants:
        for t in range(len(index)):
            path = _variant_path(args.work, v, t)
            if not os.path.exists(path):
                sys.exit("%s is missing: run `run.py detect` with the same --work first" % path)
            jobs.append((args.tool, _variant_path(args.work, "cover", t), path))
    with multiprocessing.Pool(args.processes) as pool:
        figures = pool.map(_analyse_job, jobs, chunksize=8)
    by_variant = {v: figures[i * len(index) : (i + 1) * len(index)] for i, v in enumerate(variants)}

    def ws(f):
        return np.mean([f["red"], f["green"], f["blue"]])

    def spa(f):
        return np.mean([f["spa"]["red"], f["spa"]["green"], f["spa"]["blue"]])

    covers = np.array([ws(f) for f in by_variant["cover"]])
    print("tool %s, %d cover tiles" % (args.tool, len(index)))
    print("covers: weighted stego mean %.4f, 95th percentile %.4f, max %.4f" % (covers.mean(), np.percentile(covers, 95), covers.max()))
    thresholds = [0.01, 0.02, 0.025, 0.03, 0.04, 0.05]
    print("| threshold | " + " | ".join("%.3f" % t for t in thresholds) + " |")
    print("|---|" + "---|" * len(thresholds))
    print("| covers above it (of %d) | " % len(index) + " | ".join(str(int(np.sum(covers > t))) for t in thresholds) + " |")
    for v in variants[1:]:
        s = np.array([ws(f) for f in by_variant[v]])
        print("| %s found | " % v + " | ".join(str(int(np.sum(s > t))) for t in thresholds) + " |")
    print()
    print("| stego | replaced share (2 x changed) | weighted stego | sample pairs | P_E weighted stego | P_E sample pairs | verdicts not untouched |")
    print("|---|---|---|---|---|---|---|")
    cover_spa = np.array([spa(f) for f in by_variant["cover"]])
    for v in variants:
        fs = by_variant[v]
        s = np.array([ws(f) for f in fs])
        p = np.array([spa(f) for f in fs])
        truth = 2 * np.mean([f["changed"] for f in fs])
        flagged = sum(1 for f in fs if not f["verdict"].startswith("Looks like"))
        pe_ws = detector.error_probability(covers, s) if v != "cover" else float("nan")
        pe_spa = detector.error_probability(cover_spa, p) if v != "cover" else float("nan")
        print("| %s | %.4f | %.4f | %.4f | %.3f | %.3f | %d |" % (v, truth, np.median(s), np.median(p), pe_ws, pe_spa, flagged))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["detect", "readout"])
    parser.add_argument("--tool", default=os.path.normpath(DEFAULT_TOOL), help="velbrant-cli for Random X and analyse")
    parser.add_argument("--adaptive-tool", default=os.path.normpath(DEFAULT_TOOL), help="velbrant-cli for Adaptive")
    parser.add_argument("--work", default="/tmp/velbrant-steganalysis", help="folder of tiles, stegos and features")
    parser.add_argument("--methods", default="randomx,harder", help="of randomx, harder, adaptive")
    parser.add_argument("--payloads", default="0.05,0.1,0.3", help="shares of Random X's largest message")
    parser.add_argument("--splits", type=int, default=10)
    parser.add_argument("--processes", type=int, default=6)
    parser.add_argument("--max-tiles", type=int, default=None)
    parser.add_argument(
        "--held-out",
        nargs="?",
        const="lomiri",
        default="",
        choices=sorted(photos.HELD_OUT_SETS),
        help="photographs no rule was chosen on: lomiri (lomiri-wallpapers-16.04, the default) or lomiri20 (-20.04)",
    )
    parser.add_argument(
        "--trained-on", default="", help="train on every tile of this --work folder, test on every tile of --work"
    )
    args = parser.parse_args()
    args.tool = os.path.abspath(args.tool)
    args.adaptive_tool = os.path.abspath(args.adaptive_tool)
    if args.trained_on and os.path.abspath(args.trained_on) == os.path.abspath(args.work):
        sys.exit("--trained-on must name another folder than --work: a detector tested on its own tiles says nothing")
    os.makedirs(args.work, exist_ok=True)
    detect(args) if args.command == "detect" else readout(args)


if __name__ == "__main__":
    main()
