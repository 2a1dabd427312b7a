"""Second-order SPAM features (Pevny, Bas and Fridrich, "Steganalysis by subtractive pixel
adjacency matrix", IEEE TIFS 2010), T = 3: 2 x 343 = 686 features of one plane.

For each of the eight directions the differences D(p) = X(p) - X(p + s) are truncated to
[-T, T] and the transition probabilities P(D(p + 2s) = u | D(p + s) = v, D(p) = w) form a
7 x 7 x 7 matrix. The four horizontal and vertical matrices are averaged into the first 343
features, the four diagonal ones into the second 343.
"""

import numpy as np

T = 3
SIDE = 2 * T + 1
PLANE_FEATURES = 2 * SIDE**3


def _triple_counts(first, second, third):
    """Counts of the truncated difference triples, indexed [w, v, u]."""
    a = np.clip(first, -T, T) + T
    b = np.clip(second, -T, T) + T
    c = np.clip(third, -T, T) + T
    index = (a * SIDE + b) * SIDE + c
    return np.bincount(index.ravel(), minlength=SIDE**3).reshape(SIDE, SIDE, SIDE).astype(np.float64)


def _reverse(counts):
    # The opposite direction reads the same samples backwards with negated differences:
    # its triple (w, v, u) is (-u, -v, -w) of this one.
    return counts[::-1, ::-1, ::-1].transpose(2, 1, 0)


def _transitions(counts):
    pairs = counts.sum(axis=2, keepdims=True)
    with np.errstate(invalid="ignore", divide="ignore"):
        return np.where(pairs > 0, counts / np.where(pairs > 0, pairs, 1.0), 0.0)


def _straight(x):
    d = x[:, :-1] - x[:, 1:]
    return _triple_counts(d[:, :-2], d[:, 1:-1], d[:, 2:])


def _diagonal(x):
    d = x[:-1, :-1] - x[1:, 1:]
    return _triple_counts(d[:-2, :-2], d[1:-1, 1:-1], d[2:, 2:])


def spam_plane(plane):
    """The 686 features of one 2-D plane of integer samples."""
    x = np.asarray(plane, dtype=np.int32)
    right = _straight(x)
    down = _straight(x.T)
    down_right = _diagonal(x)
    up_right = _diagonal(x[::-1, :])
    straight = [right, _reverse(right), down, _reverse(down)]
    diagonal = [down_right, _reverse(down_right), up_right, _reverse(up_right)]
    f1 = sum(_transitions(m) for m in straight) / 4.0
    f2 = sum(_transitions(m) for m in diagonal) / 4.0
    return np.concatenate([f1.ravel(), f2.ravel()])


def channel_spam(rgb):
    """SPAM-686 of R, G and B, averaged over the three channels."""
    rgb = np.asarray(rgb, dtype=np.int32)
    return sum(spam_plane(rgb[:, :, c]) for c in range(3)) / 3.0


def colour_spam(rgb):
    """SPAM-686 of the colour-difference planes R - G and B - G, concatenated: 1,372 features."""
    rgb = np.asarray(rgb, dtype=np.int32)
    return np.concatenate([spam_plane(rgb[:, :, 0] - rgb[:, :, 1]), spam_plane(rgb[:, :, 2] - rgb[:, :, 1])])
