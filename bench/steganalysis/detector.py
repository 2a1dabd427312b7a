"""A shrinkage Fisher linear discriminant and the detection error P_E.

The within-class covariance is shrunk towards a multiple of the identity by the Ledoit-Wolf
intensity ("A well-conditioned estimator for large-dimensional covariance matrices", 2004): with
1,372 features and a few hundred training pictures the plain covariance is singular.
"""

import numpy as np


def _ledoit_wolf(centred):
    n, d = centred.shape
    s = centred.T @ centred / n
    mu = np.trace(s) / d
    delta = (np.sum(s * s) - 2 * mu * np.trace(s) + mu * mu * d) / d
    # sum_k ||x_k x_k^T - S||_F^2 = sum_k ||x_k||^4 - n ||S||_F^2
    beta = (np.sum(np.sum(centred * centred, axis=1) ** 2) - n * np.sum(s * s)) / (n * n * d)
    shrinkage = 1.0 if delta <= 0 else min(beta, delta) / delta
    return shrinkage * mu * np.eye(d) + (1.0 - shrinkage) * s


def train(covers, stegos):
    """A scoring function, larger for stego, learnt from two arrays of feature rows."""
    covers = np.asarray(covers, dtype=np.float64)
    stegos = np.asarray(stegos, dtype=np.float64)
    both = np.vstack([covers, stegos])
    mean = both.mean(axis=0)
    scale = both.std(axis=0)
    scale[scale < 1e-12] = 1.0
    c = (covers - mean) / scale
    s = (stegos - mean) / scale
    mc, ms = c.mean(axis=0), s.mean(axis=0)
    sigma = _ledoit_wolf(np.vstack([c - mc, s - ms]))
    w = np.linalg.solve(sigma, ms - mc)
    offset = w @ (mc + ms) / 2

    def score(rows):
        return ((np.asarray(rows, dtype=np.float64) - mean) / scale) @ w - offset

    return score


def error_probability(cover_scores, stego_scores):
    """min over thresholds of (false alarms + misses) / 2, stego called above the threshold."""
    cover_scores = np.asarray(cover_scores, dtype=np.float64)
    stego_scores = np.asarray(stego_scores, dtype=np.float64)
    thresholds = np.concatenate([[-np.inf], np.unique(np.concatenate([cover_scores, stego_scores]))])
    best = 0.5
    for t in thresholds:
        false_alarm = np.mean(cover_scores > t)
        miss = np.mean(stego_scores <= t)
        best = min(best, (false_alarm + miss) / 2)
    return best
