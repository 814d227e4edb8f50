# SPDX-License-Identifier: GPL-3.0-or-later
"""The sampler's given priors: a straight line under a normal prior gives the closed-form
(conjugate) posterior; each kind of prior, alone, is sampled as the distribution it names,
truncated to the bounds and on either scale; bad texts and priors outside the bounds are
refused with one message; the priors reach calibration.json, the report and the chain, and a
chain is not continued under another prior."""

import json
import math
import subprocess
import sys

import numpy as np
import pytest
from scipy import stats

from necksim.calibration import calibrate
from necksim.calibration_intervals import Free
from necksim.calibration_mcmc import LogPosterior, run_chain, statistics, summarise
from necksim.calibration_priors import parse_priors

from test_calibration import STOP_AT_NECK, load_curve
from test_calibration_mcmc import DESIGN, LINE_NOISE, X, Y, line_misfit

LINE = [Free("a", -10.0, 10.0), Free("b", -10.0, 10.0)]


def sampled(free, priors, misfit, rows, noise, start, steps):
    posterior = LogPosterior(misfit, free, rows, noise, 0.0, parse_priors(free, priors))
    positions, _, _ = run_chain(posterior, start, [posterior(u) for u in start], steps, seed=5)
    found = summarise(positions)
    assert found["converged"], found["tau"]
    return found["samples"]


def test_a_normal_prior_on_a_straight_line_gives_the_conjugate_posterior():
    # b's prior (normal, sd 0.15) is about as strong as the 12 points: it pulls b's posterior
    # well away from the least-squares slope.
    mu, sd = 1.2, 0.15
    rng = np.random.default_rng(3)
    start = np.column_stack([rng.normal(1, 0.3, 32), rng.normal(1.8, 0.3, 32)])
    samples = sampled(LINE, {"b": f"normal({mu},{sd})"}, line_misfit, len(X), LINE_NOISE, start,
                      3000)
    precision = DESIGN.T @ DESIGN / LINE_NOISE ** 2 + np.diag([0.0, 1 / sd ** 2])
    covariance = np.linalg.inv(precision)
    mean = covariance @ (DESIGN.T @ Y / LINE_NOISE ** 2 + np.array([0.0, mu / sd ** 2]))
    spread = np.sqrt(np.diag(covariance))
    least_squares = np.linalg.solve(DESIGN.T @ DESIGN, DESIGN.T @ Y)
    assert abs(mean[1] - least_squares[1]) > 2 * spread[1]  # the prior matters
    found = statistics(samples)
    np.testing.assert_allclose(found["mean"], mean, atol=0.05 * spread.max())
    np.testing.assert_allclose(found["std"], spread, rtol=0.08)
    quantile = stats.norm.ppf(0.975)
    for i in range(2):
        np.testing.assert_allclose(found["interval95"][i],
                                   [mean[i] - quantile * spread[i], mean[i] + quantile * spread[i]],
                                   atol=0.15 * spread[i])


# (the parameter, its prior, the distribution it must be sampled as, scipy's, truncated)
ALONE = [
    (Free("x", 0.0, 20.0), "normal(5,1)", stats.norm(5, 1)),
    (Free("x", 0.1, 100.0, log=True), "lognormal(1,0.5)", stats.lognorm(0.5, scale=math.e)),
    (Free("x", 0.0, 50.0), "loguniform(1,100)", stats.loguniform(1, 50)),
    (Free("x", 1.0, 10.0, log=True), "uniform(2,30)", stats.uniform(2, 8)),
    (Free("x", -5.0, 5.0), "normal(0,1,0,inf)", stats.truncnorm(0, 5)),
]


@pytest.mark.parametrize("parameter, prior, expected", ALONE, ids=[p for _, p, _ in ALONE])
def test_a_prior_alone_is_sampled_as_the_distribution_it_names(parameter, prior, expected):
    rng = np.random.default_rng(4)
    start = expected.ppf(rng.uniform(0.2, 0.8, (16, 1)))
    if parameter.log:
        start = np.log10(start)
    samples = sampled([parameter], {"x": prior}, lambda u: 0.0, 0, 1.0, start, 3000)[:, 0]
    values = 10.0 ** samples if parameter.log else samples
    shares = (0.05, 0.5, 0.95)
    spread = expected.ppf(0.95) - expected.ppf(0.05)
    np.testing.assert_allclose(np.quantile(values, shares), expected.ppf(shares),
                               atol=0.03 * spread)
    assert parameter.low <= values.min() and values.max() <= parameter.high


def test_a_sampled_noise_takes_a_prior_of_its_own():
    # The noise's prior alone (no misfit, no rows): log10 of its samples normal about
    # log10(e^-4.6) = -2.0 (1 %) with sd 0.3 / ln 10.
    priors = parse_priors([], {"noise": "lognormal(-4.6,0.3)"}, noise_free=True)
    posterior = LogPosterior(lambda u: 0.0, [], 0, None, 0.0, priors)
    start = np.random.default_rng(6).uniform(-2.2, -1.8, (16, 1))
    positions, _, _ = run_chain(posterior, start, [posterior(u) for u in start], 3000, seed=5)
    found = summarise(positions)
    assert found["converged"]
    expected = stats.lognorm(0.3, scale=math.exp(-4.6))
    np.testing.assert_allclose(np.quantile(10.0 ** found["samples"][:, 0], (0.05, 0.5, 0.95)),
                               expected.ppf((0.05, 0.5, 0.95)), rtol=0.03)
    with pytest.raises(ValueError, match="a prior for the noise, which is given, not sampled"):
        parse_priors([], {"noise": "lognormal(-4.6,0.3)"})
    with pytest.raises(ValueError, match=r"holds almost none of its mass within the bounds "
                       r"\[0.0001, 1\]"):
        parse_priors([], {"noise": "normal(5,0.1)"}, noise_free=True)


AMAX = Free("Amax", 1000.0, 9000.0, log=True)
BAD = [
    ("gamma(2,3)", r"prior Amax='gamma\(2,3\)': unknown distribution 'gamma'"),
    ("normal(3000)", r"normal takes mu,sd or mu,sd,low,high"),
    ("normal(3000,0)", "needs a standard deviation above 0"),
    ("normal(3e3,1,5000,4000)", "needs a truncation low < high"),
    ("uniform(5,2)", "needs a < b, not a = 5 and b = 2"),
    ("loguniform(0,2)", "a log-uniform distribution needs bounds above 0"),
    ("normal(3000,3,0)", "normal takes mu,sd or mu,sd,low,high"),
    ("normal(3000,1_0)", r"'1_0' is not a finite number \('.' as the decimal point\)"),
    ("lognormal(8,nan)", "'nan' is not a finite number"),
    ("choice(1;2)", "unknown distribution 'choice'"),
    ("3000", "expected uniform"),
    (3000, "is a distribution text such as 'normal"),
    ("uniform(1,900)", r"the prior of Amax, uniform\(1,900\), lies outside its bounds "
     r"\[1000, 9000\]"),
    ("normal(100,10)", r"the prior of Amax, normal\(100,10\), holds almost none of its mass "
     r"within the bounds \[1000, 9000\]"),
    ("lognormal(2,0.5)", "holds almost none of its mass within the bounds"),
]


@pytest.mark.parametrize("text, message", BAD, ids=[str(t) for t, _ in BAD])
def test_a_bad_prior_is_refused_with_what_is_wrong(text, message):
    with pytest.raises(ValueError, match=message):
        parse_priors([AMAX], {"Amax": text})


def test_priors_of_no_free_parameter_or_for_the_fit_are_refused():
    with pytest.raises(ValueError, match="a prior for 'Ampl', which is not a free parameter "
                       r"\(free: Amax\)"):
        parse_priors([AMAX], {"Ampl": "uniform(0,1)"})
    with pytest.raises(ValueError, match="priors are the sampler's: give them with "
                       "method='mcmc'"):
        calibrate(load_curve({"Amax": 3000.0}), {"Amax": (1000, 9000, "log")},
                  priors={"Amax": "normal(3000,300)"})


def command(tmp_path, *arguments):
    return subprocess.run([sys.executable, "-m", "necksim.calibration_cli",
                           str(tmp_path / "data.csv"), "--free", "Amax=1000:9000:log",
                           "--free", "YoungModulus=5000:20000", "--base",
                           str(tmp_path / "base.json"), "--method", "mcmc", "--walkers", "4",
                           "--steps", "3", "--jobs", "2", "--noise", "0.01", "--replicates", "1",
                           *arguments], capture_output=True, text=True, timeout=300)


def test_the_priors_are_stated_and_kept_and_a_chain_is_continued_only_under_them(tmp_path):
    load_curve({"Amax": 3000.0}).to_csv(tmp_path / "data.csv", index=False)
    (tmp_path / "base.json").write_text(json.dumps({
        "format": "necksim-run/1", "mode": "none",
        "parameters": {name: str(value) for name, value in STOP_AT_NECK.items()}}))
    done = command(tmp_path, "--prior", "Amax=lognormal(8, 0.2)", "--out", str(tmp_path / "a"))
    assert done.returncode == 0, done.stderr
    assert ("priors: Amax lognormal(8,0.2) truncated to [1000, 9000] 1/s (given); YoungModulus "
            "uniform within the bounds [5000, 20000] kG/mm²") in done.stdout
    saved = json.loads((tmp_path / "a" / "calibration.json").read_text())
    assert saved["priors"]["Amax"] == {"prior": "lognormal(8,0.2) truncated to [1000, 9000]",
                                       "given": True}
    assert saved["priors"]["YoungModulus"]["given"] is False
    assert "the priors given" in saved["method"]
    head = (tmp_path / "a" / "chain.csv").read_text().splitlines()[0]
    kept = json.loads(head.split(" ", 2)[2])["parameters"]
    assert [p["prior"] for p in kept] == ["lognormal(8,0.2)", None]
    chain = str(tmp_path / "a" / "chain.csv")
    done = command(tmp_path, "--prior", "Amax=lognormal(8,0.2)", "--resume", chain,
                   "--steps", "5", "--out", str(tmp_path / "b"))
    assert done.returncode == 0, done.stderr
    done = command(tmp_path, "--prior", "Amax=lognormal(8,0.3)", "--resume", chain,
                   "--out", str(tmp_path / "c"))
    assert done.returncode == 2
    assert "the chain was sampled with another prior for Amax: lognormal(8,0.2), not " \
        "lognormal(8,0.3)" in done.stderr
    done = command(tmp_path, "--resume", chain, "--out", str(tmp_path / "c"))
    assert done.returncode == 2 and "lognormal(8,0.2), not its bounds" in done.stderr


@pytest.mark.parametrize("arguments, message", [
    (["--prior", "Amax"], "malformed --prior 'Amax' (expected NAME=DISTRIBUTION"),
    (["--prior", "Amax=normal(3000,1)", "--prior", "Amax=normal(3000,2)"],
     "--prior Amax given twice"),
    (["--prior", "Amax=normal(3000,1)", "--method", "fit"], "--prior is for the sampler"),
    (["--prior", "Amax=normal(3000,-1)"], "prior Amax='normal(3000,-1)': needs a standard "
     "deviation above 0"),
])
def test_the_command_refuses_a_bad_prior(tmp_path, arguments, message):
    load_curve({"Amax": 3000.0}).to_csv(tmp_path / "data.csv", index=False)
    (tmp_path / "base.json").write_text('{"format": "necksim-run/1", "parameters": {}}')
    done = command(tmp_path, *arguments)
    assert done.returncode == 2 and message in done.stderr, done.stderr


def test_a_sampled_noise_s_prior_is_stated_and_kept(tmp_path):
    from necksim.calibration_report import posterior_report

    settings = dict(base=STOP_AT_NECK, method="mcmc", walkers=4, steps=3, replicates=1, jobs=2)
    result = calibrate(load_curve({"Amax": 3000.0}), {"Amax": (1000, 9000, "log")},
                       priors={"noise": "loguniform(0.005,0.02)"}, **settings)
    low, high = result.posterior["noise"]["interval95"]
    assert 0.005 <= low <= high <= 0.02
    assert result.noise["prior_given"] == "loguniform(0.005,0.02)"
    assert any("the measurement noise sampled (prior loguniform(0.005,0.02), given)" in line
               for line in posterior_report(result))
    result.save(tmp_path)
    with pytest.raises(ValueError, match="another prior for the noise: loguniform"
                       r"\(0.005,0.02\), not its bounds"):
        calibrate(load_curve({"Amax": 3000.0}), {"Amax": (1000, 9000, "log")},
                  resume=tmp_path / "chain.csv", **settings)
