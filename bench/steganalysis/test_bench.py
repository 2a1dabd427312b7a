"""Checks of the bench's features and classifier against direct readings of their definitions.
Run by hand: /usr/bin/python3 -m unittest bench/steganalysis/test_bench.py"""

import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import detector  # noqa: E402
import simulate  # noqa: E402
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


class SimulateTest(unittest.TestCase):
    def samples(self):
        rng = np.random.default_rng(9)
        x = rng.integers(0, 256, (60, 70))
        x[:3] = 0
        x[-3:] = 255
        return x, rng.lognormal(0.0, 2.0, x.shape)

    def test_the_changes_carry_the_bits_and_never_leave_the_range(self):
        x, cost = self.samples()
        for ternary in (False, True):
            for bits in (50.0, 400.0, 2000.0):
                with self.subTest(ternary=ternary, bits=bits):
                    plane = simulate.Plane(x, cost)
                    moved, carried = simulate.embed(plane, bits, np.random.default_rng(1), ternary=ternary)
                    self.assertAlmostEqual(carried / bits, 1.0, places=6)
                    self.assertTrue(set(np.unique(moved)) <= {-1, 0, 1})
                    self.assertFalse(np.any((x == 0) & (moved < 0)) or np.any((x == 255) & (moved > 0)))

    def test_ternary_needs_fewer_changes_than_binary(self):
        _, cost = self.samples()
        cost = cost.ravel()
        # At lambda 0 every way is as likely: a bit a sample, or log2(3).
        self.assertAlmostEqual(simulate.entropy_bits(simulate.binary_probabilities(cost, 0.0)), cost.size)
        self.assertAlmostEqual(simulate.entropy_bits(*simulate.ternary_probabilities(cost, cost, 0.0)), cost.size * np.log2(3), places=6)
        for bits in (50.0, 400.0, 2000.0):
            with self.subTest(bits=bits):
                lam2 = simulate.solve_lambda(lambda v: simulate.entropy_bits(simulate.binary_probabilities(cost, v)), bits)
                lam3 = simulate.solve_lambda(lambda v: simulate.entropy_bits(*simulate.ternary_probabilities(cost, cost, v)), bits)
                binary = simulate.binary_probabilities(cost, lam2).sum()
                ternary = sum(p.sum() for p in simulate.ternary_probabilities(cost, cost, lam3))
                self.assertLess(ternary, binary)

    def test_a_follower_stays_or_follows(self):
        x, cost = self.samples()
        follow = np.random.default_rng(2).integers(-1, 2, x.shape)
        for ternary in (False, True):
            with self.subTest(ternary=ternary):
                plane = simulate.Plane(x, cost)
                moved, _ = simulate.embed(plane, 300.0, np.random.default_rng(3), follow=follow, ternary=ternary)
                followed = (follow != 0) & ~((x == 0) & (follow < 0)) & ~((x == 255) & (follow > 0))
                self.assertTrue(np.all((moved[followed] == 0) | (moved[followed] == follow[followed])))
                self.assertGreater(np.mean(moved[followed] == follow[followed]), 0.5)
                self.assertFalse(np.any((x == 0) & (moved < 0)) or np.any((x == 255) & (moved > 0)))

    def test_rule_names(self):
        cases = [
            ("cmd8a9_w8_G", dict(shares=(8, 1, 1), alpha=9.0, waves=8, greenonly=True, ternary=False, small=3)),
            ("cmd8a9_w8_G_t_lam", dict(ternary=True, **{"lambda": True}, small=3, waves=8)),
            ("icmd1a9_b9_kv", dict(follow=False, shares=(1, 1, 1), beta=9.0, cost="kv")),
            ("follow8_l5_var", dict(small=5, cost="var")),
        ]
        for name, expected in cases:
            with self.subTest(name):
                opts = simulate.parse_rule(name)
                self.assertEqual({k: opts[k] for k in expected}, expected)


if __name__ == "__main__":
    unittest.main()
