#!/usr/bin/python3
"""Colour rules and costs for Adaptive, tried by simulation before one is built into the tool.

Each rule changes the tiles of `run.py detect` (its --work folder must hold them) as a ±1 embedding
at the binary coding bound would: a sample flips its lowest bit with probability 1 / (1 + e^(lambda
cost)), lambda set so that the flips' entropy is the channel's share of the message; with `_t` at the
ternary bound instead (+1, -1 or no change), with `_lam` one lambda for all channels. The features,
splits and detector are those of run.py.

  simulate.py --rules follow8,cmd8 --payloads 0.05,0.1 [--sources plasma,skimage]
"""

import argparse
import json
import multiprocessing
import os
import sys

# One thread a process: the processes share the machine.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402
from scipy import ndimage  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import run  # noqa: E402
import spam  # noqa: E402

# Random X's largest message on a 512 x 512 tile (`capacity --json`), its frame's check bytes and
# Adaptive's header bits.
RANDOMX_LARGEST = 61158
CHECK_BYTES = 8
HEADER_BITS = 64

CLIPPED_COST = 2.0**20
WET = 1e13  # a direction a sample cannot take


KB = np.array([[-1, 2, -1], [2, -4, 2], [-1, 2, -1]], dtype=np.float64)
# The 5 x 5 "KV" residual of the rich models (Fridrich, Kodovsky 2012), scaled to KB's centre.
KV = np.array(
    [[-1, 2, -2, 2, -1], [2, -6, 8, -6, 2], [-2, 8, -12, 8, -2], [2, -6, 8, -6, 2], [-1, 2, -2, 2, -1]], dtype=np.float64
) / 3.0


def hill(plane, small=3, large=15, kernel=KB):
    """HILL: the residual's magnitude averaged over small x small, its reciprocal over large x large."""
    x = plane.astype(np.float64)
    r = np.abs(ndimage.convolve(x, kernel, mode="reflect"))
    m = ndimage.uniform_filter(r, small, mode="reflect")
    return ndimage.uniform_filter(1.0 / (m + 1.0 / 524288.0), large, mode="reflect")


def suniward(plane, sigma=1.0):
    """S-UNIWARD: for the three directional Daubechies-8 wavelet residuals, the sum over the
    residuals a change moves of the filter's magnitude over (sigma + |residual|)."""
    import pywt
    from scipy import signal

    w = pywt.Wavelet("db8")
    lo = np.array(w.dec_lo)[::-1]
    hi = np.array(w.dec_hi)[::-1]
    x = plane.astype(np.float64)
    pad = 16
    xp = np.pad(x, pad, mode="symmetric")
    total = np.zeros_like(xp)
    for k in (np.outer(lo, hi), np.outer(hi, lo), np.outer(hi, hi)):
        r = signal.fftconvolve(xp, k, mode="same")
        total += signal.fftconvolve(1.0 / (sigma + np.abs(r)), np.abs(k)[::-1, ::-1], mode="same")
    return total[pad:-pad, pad:-pad]


def variance_cost(plane, block=9, floor=0.01):
    """MiPOD-like (Sedighi, Cogranne, Fridrich 2016): the residual after a 2 x 2 Wiener filter, its variance over
    block x block, the cost the Fisher information of a change, 1 / variance^2."""
    from scipy import signal

    x = plane.astype(np.float64)
    with np.errstate(divide="ignore", invalid="ignore"):
        smooth = signal.wiener(x, (2, 2))
    # Flat windows (no variance) come back as NaN: nothing to predict there, no residual.
    r = np.where(np.isfinite(smooth), x - smooth, 0.0)
    variance = ndimage.uniform_filter(r * r, block, mode="reflect")
    return 1.0 / np.maximum(variance, floor) ** 2


def quantise(cost):
    """The cost of the level the tool keeps it as: eight levels a doubling, the middle of each."""
    bits = np.asarray(cost, dtype=np.float32).view(np.uint32)
    level = np.clip((bits >> 20).astype(np.int64) - 113 * 8, 0, 254)
    middle = (((level + 113 * 8) << 20) | 0x80000).astype(np.uint32)
    return middle.view(np.float32).astype(np.float64)


def solve_lambda(entropy, bits, steps=40):
    """The lambda at which entropy(lambda), falling as lambda grows, comes down to bits."""
    lo, hi = 0.0, 1.0
    while entropy(hi) > bits:
        hi *= 2.0
    for _ in range(steps):
        mid = (lo + hi) / 2
        if entropy(mid) > bits:
            lo = mid
        else:
            hi = mid
    return hi


def binary_probabilities(cost, lam):
    return 1.0 / (1.0 + np.exp(np.minimum(lam * cost, 700.0)))


def ternary_probabilities(first, second, lam):
    """p of the first and of the second alternative to the default, e^(-lambda rho) over the
    three ways' sum (the default's rho 0)."""
    a = np.exp(-np.minimum(lam * first, 700.0))
    b = np.exp(-np.minimum(lam * second, 700.0))
    z = 1.0 + a + b
    return a / z, b / z


def entropy_bits(*ps):
    """Entropy in bits of outcomes with probabilities ps and the rest."""
    rest = 1.0 - sum(ps)
    total = 0.0
    for q in ps + (rest,):
        q = np.clip(q, 1e-300, 1.0)
        total += float(np.sum(-q * np.log2(q)))
    return total


class Plane:
    """One channel's samples, costs of +1 and -1 and the changes made so far."""

    def __init__(self, samples, cost):
        self.x = samples.astype(np.int32)
        base = np.where((self.x == 0) | (self.x == 255), CLIPPED_COST, quantise(cost))
        self.base = base
        self.up = np.where(self.x == 255, WET, base)
        self.down = np.where(self.x == 0, WET, base)
        self.change = np.zeros_like(self.x)


def embed(plane, bits, rng, mask=None, follow=None, stay=1.0, ternary=False, lam=None):
    """Embed bits into the samples of mask (all if None). follow: the way each sample goes by default
    (0 none); staying put then costs stay times the cost of that way. Binary: a sample's bit flips,
    the cheaper way. Ternary: a sample goes +1, -1 or stays, each with its own probability (a
    follower only stays or follows). lam given: that lambda instead of the one for bits.
    Returns the changes and their entropy in bits."""
    shape = plane.x.shape
    mask = np.ones(shape, bool) if mask is None else mask
    cheaper = np.where(plane.up < plane.down, 1, np.where(plane.down < plane.up, -1, 0))
    ties = rng.integers(0, 2, shape) * 2 - 1
    way = np.where(cheaper != 0, cheaper, ties)
    cost = np.minimum(plane.up, plane.down)
    if follow is not None:
        possible = (follow != 0) & (np.where(follow > 0, plane.up, plane.down) < WET)
        follow_cost = np.where(follow > 0, plane.up, plane.down)
        cost = np.where(possible, np.minimum(follow_cost, CLIPPED_COST / 2) * stay, cost)
    else:
        possible = np.zeros(shape, bool)
        follow = np.zeros(shape, np.int32)
    u = rng.random(shape)
    if ternary:
        # A follower's alternatives: stay, or (never) the other way.
        first = np.where(possible, cost, plane.up)[mask]
        second = np.where(possible, WET, plane.down)[mask]

        def probabilities(lam):
            return ternary_probabilities(first, second, lam)

    else:
        flip_cost = cost[mask]

        def probabilities(lam):
            return (binary_probabilities(flip_cost, lam),)

    if lam is None:
        lam = solve_lambda(lambda v: entropy_bits(*probabilities(v)), bits) if bits > 0 else np.inf
    ps = probabilities(lam) if np.isfinite(lam) else tuple(np.zeros(int(mask.sum())) for _ in range(1 + ternary))
    entropy = entropy_bits(*ps)
    um = u[mask]
    if ternary:
        first_way = np.where(possible[mask], 0, 1)
        second_way = np.where(possible[mask], follow[mask], -1)
        default = np.where(possible[mask], follow[mask], 0)
        chosen = np.where(um < ps[0], first_way, np.where(um < ps[0] + ps[1], second_way, default))
        moved = np.zeros(shape, np.int32)
        moved[mask] = chosen
    else:
        p = np.zeros(shape)
        p[mask] = ps[0]
        flip = u < p
        moved = np.where(possible, np.where(flip, 0, follow), np.where(flip, way, 0))
        moved[~mask] = 0
    plane.change += moved
    return moved, entropy


def cmd_update(plane, alpha, cross=None, beta=1.0, nb=4):
    """Clustering: a direction the already changed 4-neighbours took (and, with cross, the same
    pixel's other channels) costs alpha (beta) times less."""
    c = plane.change
    k = np.array([[0, 1, 0], [1, 0, 1], [0, 1, 0]]) if nb == 4 else np.array([[1, 1, 1], [1, 0, 1], [1, 1, 1]])
    s = ndimage.convolve(c, k, mode="constant")
    base = np.where(plane.base >= CLIPPED_COST, CLIPPED_COST * alpha * beta, plane.base)
    up = np.where(s > 0, base / alpha, base)
    down = np.where(s < 0, base / alpha, base)
    if cross is not None:
        up = np.where(cross > 0, up / beta, up)
        down = np.where(cross < 0, down / beta, down)
    plane.up = np.where(plane.x == 255, WET, np.where(plane.base >= CLIPPED_COST, CLIPPED_COST, up))
    plane.down = np.where(plane.x == 0, WET, np.where(plane.base >= CLIPPED_COST, CLIPPED_COST, down))


def lattices(shape):
    y, x = np.indices(shape)
    return [(y % 2 == a) & (x % 2 == b) for a, b in ((0, 0), (1, 1), (0, 1), (1, 0))]


# A rule: (green, red, blue shares or "lambda", options).
RULES = {
    "follow8": dict(shares=(8, 1, 1)),
    "follow4": dict(shares=(4, 1, 1)),
    "follow2": dict(shares=(2, 1, 1)),
    "follow1": dict(shares=(1, 1, 1)),
    "green": dict(shares=(1, 0, 0)),
    "indep1": dict(shares=(1, 1, 1), follow=False),
}


def parse_rule(name):
    """follow8, cmd8a9 (clustering, alpha 9), ..., with _s<stay> and _L<large window> suffixes."""
    opts = {"shares": (8, 1, 1), "follow": True, "alpha": None, "stay": 1.0, "large": 15, "small": 3, "beta": 1.0, "chroma": 0.0, "cost": "hill", "waves": 0, "nb": 4, "greenonly": False, "pixel": False, "ternary": False, "lambda": False}
    parts = name.split("_")
    head = parts[0]
    if head in RULES:
        opts.update(RULES[head])
    elif head.startswith("cmd"):
        body = head[3:]
        g, a = body.split("a")
        opts["shares"] = (int(g), 1, 1) if g != "g" else (1, 0, 0)
        opts["alpha"] = float(a)
    elif head.startswith("icmd"):  # clustering without following
        body = head[4:]
        g, a = body.split("a")
        opts["shares"] = (int(g), 1, 1)
        opts["alpha"] = float(a)
        opts["follow"] = False
    else:
        raise SystemExit("unknown rule " + name)
    for p in parts[1:]:
        if p == "lam":
            opts["lambda"] = True
        elif p[0] == "s":
            opts["stay"] = float(p[1:])
        elif p[0] == "L":
            opts["large"] = int(p[1:])
        elif p[0] == "l":
            opts["small"] = int(p[1:])
        elif p[0] == "w":
            opts["waves"] = int(p[1:])
        elif p == "n8":
            opts["nb"] = 8
        elif p == "p":
            opts["pixel"] = True
        elif p == "G":
            opts["greenonly"] = True
        elif p == "t":
            opts["ternary"] = True
        elif p == "uni":
            opts["cost"] = "uni"
        elif p in ("var", "kv"):
            opts["cost"] = p
        elif p[0] == "c":
            opts["chroma"] = float(p[1:])
        elif p[0] == "b":
            opts["beta"] = float(p[1:])
        elif p[0] == "r":
            g, r = p[1:].split(":")
            opts["shares"] = (int(g), int(r), int(r))
    return opts


def simulate(rgb, payload, opts, seed):
    bits = 8 * (int(round(payload * RANDOMX_LARGEST)) + CHECK_BYTES) + HEADER_BITS
    shares = opts["shares"]
    if opts["cost"] == "uni":
        costs = [suniward(rgb[:, :, c]) for c in (1, 0, 2)]
    elif opts["cost"] == "var":
        costs = [variance_cost(rgb[:, :, c]) for c in (1, 0, 2)]
    else:
        kernel = KV if opts["cost"] == "kv" else KB
        costs = [hill(rgb[:, :, c], opts["small"], opts["large"], kernel) for c in (1, 0, 2)]
    if opts["pixel"]:
        # Red and blue follow green's changes: a green change moves the whole pixel.
        costs[0] = costs[0] + costs[1] + costs[2]
    if opts["chroma"]:
        # A red or blue change of its own moves its colour difference from green too.
        g = rgb[:, :, 1].astype(np.int32)
        for k, c in ((1, 0), (2, 2)):
            costs[k] = costs[k] + opts["chroma"] * hill(rgb[:, :, c].astype(np.int32) - g, opts["small"], opts["large"])

    def run_at(lam):
        """Every stage at its share of the bits, or all at one lambda; the planes and the bits carried."""
        rng = np.random.default_rng(seed)
        planes = [Plane(rgb[:, :, c], cost) for c, cost in zip((1, 0, 2), costs)]
        channel_bits = [bits * s / sum(shares) for s in shares]
        if not opts["alpha"]:
            groups = [None]
        elif opts["waves"]:
            wave = rng.integers(0, opts["waves"], rgb.shape[:2])
            groups = [wave == k for k in range(opts["waves"])]
        else:
            groups = lattices(rgb.shape[:2])
        carried = 0.0
        for c, plane in enumerate(planes):
            follow = planes[0].change if c > 0 and opts["follow"] else None
            if c > 0 and opts["greenonly"]:
                carried += embed(plane, channel_bits[c], rng, None, follow, opts["stay"], opts["ternary"], lam)[1]
                continue
            if lam is None and channel_bits[c] <= 0 and follow is None:
                continue
            cross = planes[0].change if c > 0 and not opts["follow"] else None
            for i, mask in enumerate(groups):
                if i > 0 or (cross is not None and opts["alpha"]):
                    cmd_update(plane, opts["alpha"], cross, opts["beta"], opts["nb"])
                share = channel_bits[c] / len(groups)
                carried += embed(plane, share, rng, mask, follow, opts["stay"], opts["ternary"], lam)[1]
        return planes, carried

    if opts["lambda"]:
        planes = run_at(solve_lambda(lambda lam: run_at(lam)[1], bits, 16))[0]
    else:
        planes = run_at(None)[0]
    out = rgb.astype(np.int32).copy()
    for c, plane in zip((1, 0, 2), planes):
        out[:, :, c] += plane.change
    assert out.min() >= 0 and out.max() <= 255
    return out


_work = {}


def _job(job):
    tile, rule, payload = job
    with Image.open(run._variant_path(_work["work"], "cover", tile)) as im:
        rgb = np.asarray(im.convert("RGB"))
    stego = simulate(rgb, payload, parse_rule(rule), [tile, int(payload * 1000), 5])
    changes = float(np.mean(stego != rgb))
    return tile, spam.channel_spam(stego), spam.colour_spam(stego), changes


def features(work, out, rule, payload, tiles, processes):
    cache = os.path.join(out, "%s-%d.npz" % (rule, round(payload * 100)))
    if os.path.exists(cache):
        with np.load(cache) as f:
            return f["channel"], f["colour"], float(f["changes"])
    channel = np.zeros((tiles, spam.PLANE_FEATURES))
    colour = np.zeros((tiles, 2 * spam.PLANE_FEATURES))
    changes = []
    with multiprocessing.Pool(processes, initializer=_work.update, initargs=({"work": work},)) as pool:
        for t, ch, co, n in pool.imap_unordered(_job, [(t, rule, payload) for t in range(tiles)], chunksize=2):
            channel[t], colour[t] = ch, co
            changes.append(n)
    np.savez(cache, channel=channel, colour=colour, changes=np.mean(changes))
    return channel, colour, float(np.mean(changes))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", default="/tmp/velbrant-steganalysis")
    parser.add_argument("--out", default="/tmp/velbrant-simulate")
    parser.add_argument("--rules", default="follow8")
    parser.add_argument("--payloads", default="0.05,0.1")
    parser.add_argument("--sources", default="", help="only the photographs whose names start so (comma list)")
    parser.add_argument("--splits", type=int, default=10)
    parser.add_argument("--processes", type=int, default=6)
    parser.add_argument("--cached", action="store_true", help="only the rules and payloads already simulated")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.work, "tiles.json")) as f:
        index = json.load(f)
    with np.load(os.path.join(args.work, "features-cover.npz")) as f:
        covers = (f["channel"], f["colour"])
    keep = np.array([not args.sources or any(t["source"].startswith(s) for s in args.sources.split(",")) for t in index])
    sub = [t for t, k in zip(index, keep) if k]
    masks = run.source_splits(sub, args.splits)
    print("%d tiles from %d photographs" % (len(sub), len({t["source"] for t in sub})))
    print("| rule | payload | changed samples | SPAM per channel | colour SPAM |")
    print("|---|---|---|---|---|")
    for rule in args.rules.split(","):
        for p in [float(v) for v in args.payloads.split(",")]:
            if args.cached and not os.path.exists(os.path.join(args.out, "%s-%d.npz" % (rule, round(p * 100)))):
                continue
            ch, co, n = features(args.work, args.out, rule, p, len(index), args.processes)
            e = [run.error_over_splits(covers[k][keep], s[keep], masks) for k, s in enumerate((ch, co))]
            print("| %s | %d %% | %.4f | %.3f (%.3f-%.3f) | %.3f (%.3f-%.3f) |" % ((rule, round(p * 100), n) + e[0] + e[1]), flush=True)


if __name__ == "__main__":
    main()
