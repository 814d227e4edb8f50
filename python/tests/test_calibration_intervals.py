# SPDX-License-Identifier: GPL-3.0-or-later
"""The 95 % intervals on problems whose answers are known: a straight line with Gaussian noise
(its covariance sigma^2 (X'X)^-1 exactly), an integer slope, two confounded parameters; and how
often the intervals hold the truth over many noisy data sets."""

import math

import numpy as np
import pytest
from scipy import stats

from necksim.calibration_intervals import Free, intervals, noise_budget

X = np.linspace(0.0, 1.0, 20)
DESIGN = np.column_stack([np.ones_like(X), X])
SIGMA = 0.1
TRUTH = (1.0, 2.0)


def line_fit(seed, noise=SIGMA, methods=None):
    """The intervals of a and b in y = a + b x, fitted to 20 points of noise SIGMA."""
    y = TRUTH[0] + TRUTH[1] * X + SIGMA * np.random.default_rng(seed).standard_normal(len(X))

    def misfit(u):
        return float(np.sum((u[0] + u[1] * X - y) ** 2))

    best = np.linalg.lstsq(DESIGN, y, rcond=None)[0]
    free = [Free("a", -5, 5), Free("b", -5, 5)]
    return intervals(lambda us: [misfit(u) for u in us], free, list(best), misfit(best), len(X),
                     noise, 0.0, 3, methods), best


def exact(best, quantile, variance=SIGMA ** 2):
    deviation = np.sqrt(np.diag(variance * np.linalg.inv(DESIGN.T @ DESIGN)))
    return best - quantile * deviation, best + quantile * deviation


@pytest.mark.parametrize("method", ["quadratic", "profile"])
def test_a_straight_line_with_known_noise_gives_the_exact_intervals(method):
    result, best = line_fit(0, methods={"a": method, "b": method})
    low, high = exact(best, stats.norm.ppf(0.975))
    for i, name in enumerate("ab"):
        assert result.method[name] == method
        assert result.interval95[name] == pytest.approx([low[i], high[i]], rel=1e-6)
    assert result.noise_estimated is False


def test_an_estimated_noise_uses_students_t_with_its_degrees_of_freedom():
    result, best = line_fit(1, noise=None)
    assert result.degrees_of_freedom == 18 and result.noise_estimated
    y_variance = result.sigma ** 2
    low, high = exact(best, stats.t.ppf(0.975, 18), y_variance)
    assert result.interval95["b"] == pytest.approx([low[1], high[1]], rel=1e-6)


@pytest.mark.parametrize("method, sets", [("quadratic", 400), ("profile", 150)])
def test_the_intervals_hold_the_truth_about_95_times_in_100(method, sets):
    held = 0
    for seed in range(sets):
        result, _ = line_fit(100 + seed, noise=None, methods={"a": method, "b": method})
        held += sum(result.interval95[n][0] <= t <= result.interval95[n][1]
                    for n, t in zip("ab", TRUTH))
    # The count's binomial 99.9 % range at 95 % coverage (a and b of one set are correlated,
    # which only widens it a little).
    low, high = stats.binom.interval(0.999, 2 * sets, 0.95)
    assert low <= held <= high, (held, 2 * sets)


def test_an_integer_parameter_gets_a_profile_holding_the_truth():
    y = 3 * X + 0.05 * np.random.default_rng(4).standard_normal(len(X))
    free = [Free("n", 0, 10, integer=True)]

    def misfit(u):
        n = free[0].to_value(u[0])
        return float(np.sum((n * X - y) ** 2))

    result = intervals(lambda us: [misfit(u) for u in us], free, [3.0], misfit([3.0]), len(X),
                       0.05, 0.0)
    assert result.method["n"] == "profile"
    low, high = result.interval95["n"]
    assert 2 < low < 3 < high < 4
    assert "an integer cell: no curvature below its step" in result.notes["n"]


def test_confounded_parameters_get_profiles_to_the_bounds_never_inf():
    # y = (a + b) x: only the sum is determined; the form is singular.
    y = 2 * X + 0.05 * np.random.default_rng(5).standard_normal(len(X))
    free = [Free("a", 0, 2), Free("b", 0, 2)]

    def misfit(u):
        return float(np.sum(((u[0] + u[1]) * X - y) ** 2))

    result = intervals(lambda us: [misfit(u) for u in us], free, [1.0, 1.0], misfit([1, 1]),
                       len(X), 0.05, 0.0)
    for name in "ab":
        assert result.method[name] == "profile"
        assert result.interval95[name][0] == pytest.approx(0.0, abs=0.2)
        assert result.interval95[name][1] == pytest.approx(2.0, abs=0.2)
        assert math.isfinite(result.uncertainty[name])
        assert any("quadratic form" in note for note in result.notes[name])


def test_the_model_noise_adds_to_the_given_noise_and_bounds_the_estimate():
    sigma, measured, estimated, dof, q, _ = noise_budget(0.0, 10, 2, 0.03, 0.04)
    assert (sigma, measured, estimated, dof) == (pytest.approx(0.05), 0.03, False, 8)
    assert q == pytest.approx(1.959964, rel=1e-6)
    sigma, measured, estimated, dof, q, _ = noise_budget(8 * 0.05 ** 2, 10, 2, None, 0.04)
    assert (sigma, measured, estimated) == (pytest.approx(0.05), pytest.approx(0.03), True)
    assert q == pytest.approx(stats.t.ppf(0.975, 8))
    # A misfit below the model's own noise is not believed.
    sigma, measured, *_ = noise_budget(1e-12, 10, 2, None, 0.04)
    assert (sigma, measured) == (pytest.approx(0.04), 0.0)


def test_no_degrees_of_freedom_and_no_noise_give_no_interval():
    free = [Free("a", 0, 1)]
    result = intervals(lambda us: [0.0 for _ in us], free, [0.5], 0.0, 1)
    assert result.interval95 == {"a": None} and result.method == {"a": "none"}
    assert "give the noise" in result.notes["a"][0]


def test_a_misfit_lower_at_the_forms_interval_ends_than_the_form_says_gets_the_profile():
    # A rugged misfit, 2 round(a)^2 with sigma 1: at the sampled whole steps it is the form 2 a^2,
    # whose 95 % interval ends at 1.39; there the misfit is 2, below the threshold 3.84, so the
    # profile is taken: its rungs 1 (misfit 2) and 1.5 (misfit 8) put the end between them.
    free = [Free("a", -10, 10)]

    def misfit(u):
        return 2 * round(u[0]) ** 2

    result = intervals(lambda us: [misfit(u) for u in us], free, [0.0], 0.0, 10, 1.0, 0.0)
    assert result.method["a"] == "profile", result.notes
    assert "at the quadratic form's interval end the misfit rises by 0.52" in result.notes["a"][0]
    low, high = result.interval95["a"]
    assert 1 < high < 1.5 and low == -high
