"""Checks of the bench's features and classifier against direct readings of their definitions.
Run by hand: /usr/bin/python3 -m unittest bench/steganalysis/test_bench.py"""

import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import detector  # noqa: E402
import spam  # noqa: E402

DIRECTIONS_STRAIGHT = [(0, 1), (0, -1), (1, 0), (-1, 0)]
DIRECTIONS_DIAGONAL = [(1, 1), (-1, -1), (-1, 1), (1, -1)]


def direct_matrix(x, step):
    """P(D(p+2s) = u | D(p+s) = v, D(p) = w) by walking every pixel, D(p) = X(p) - X(p+s)."""
    h, w = x.shape
    dy, dx = step
    counts = np.zeros((7, 7, 7))
    for i in range(h):
        for j in range(w):
            if not all(0 <= i + k * dy < h and 0 <= j + k * dx < w for k in range(4)):
                continue
            d = [int(x[i + k * dy, j + k * dx]) - int(x[i + (k + 1) * dy, j + (k + 1) * dx]) for k in range(3)]
            d = [min(max(v, -3), 3) + 3 for v in d]
            counts[d[0], d[1], d[2]] += 1
    pairs = counts.sum(axis=2, keepdims=True)
    return np.divide(counts, pairs, out=np.zeros_like(counts), where=pairs > 0)


class SpamTest(unittest.TestCase):
    def test_matches_a_direct_reading_of_the_definition(self):
        rng = np.random.default_rng(5)
        cases = {
            "noise": rng.integers(0, 256, (9, 11)),
            "gentle slope": (np.add.outer(np.arange(10), 2 * np.arange(12)) + rng.integers(0, 3, (10, 12))),
            "tall": rng.integers(100, 108, (13, 6)),
        }
        for name, x in cases.items():
            with self.subTest(name):
                f1 = sum(direct_matrix(x, s) for s in DIRECTIONS_STRAIGHT) / 4
                f2 = sum(direct_matrix(x, s) for s in DIRECTIONS_DIAGONAL) / 4
                np.testing.assert_allclose(spam.spam_plane(x), np.concatenate([f1.ravel(), f2.ravel()]), atol=1e-12)

    def test_colour_features_are_the_difference_planes(self):
        rng = np.random.default_rng(6)
        rgb = rng.integers(0, 256, (8, 9, 3))
        self.assertEqual(spam.colour_spam(rgb).shape, (1372,))
        np.testing.assert_allclose(spam.colour_spam(rgb)[:686], spam.spam_plane(rgb[:, :, 0] - rgb[:, :, 1]))
        np.testing.assert_allclose(spam.colour_spam(rgb)[686:], spam.spam_plane(rgb[:, :, 2] - rgb[:, :, 1]))


class DetectorTest(unittest.TestCase):
    def test_error_is_the_best_threshold(self):
        cases = [
            ("apart", [0.0, 1.0, 2.0], [3.0, 4.0, 5.0], 0.0),
            ("one crossing", [0.0, 1.0, 4.0], [2.0, 3.0, 5.0], 1 / 6),
            ("reversed", [3.0, 4.0], [0.0, 1.0], 0.5),
            ("ties", [1.0, 1.0], [1.0, 1.0], 0.5),
        ]
        for name, covers, stegos, expected in cases:
            with self.subTest(name):
                self.assertAlmostEqual(detector.error_probability(np.array(covers), np.array(stegos)), expected)

    def test_fisher_finds_a_shift_in_few_of_many_features(self):
        rng = np.random.default_rng(7)
        # The best possible error here is 0.04 (a Mahalanobis distance of 3.4); estimating
        # 300 means from 100 samples costs about a factor of three.
        covers = rng.normal(size=(200, 300))
        stegos = rng.normal(size=(200, 300))
        stegos[:, :5] += 1.5
        model = detector.train(covers[:100], stegos[:100])
        self.assertLess(detector.error_probability(model(covers[100:]), model(stegos[100:])), 0.2)

    def test_fisher_does_not_find_what_is_not_there(self):
        # Many features and few samples: an unregularised discriminant separates the training
        # sides perfectly by chance; on fresh samples it must be no better than a coin.
        rng = np.random.default_rng(8)
        a, b = rng.normal(size=(2, 80, 300))
        model = detector.train(a[:40], b[:40])
        self.assertLess(detector.error_probability(model(a[:40]), model(b[:40])), 0.1)
        self.assertGreater(detector.error_probability(model(a[40:]), model(b[40:])), 0.3)


if __name__ == "__main__":
    unittest.main()
