# SPDX-License-Identifier: GPL-3.0-or-later
"""The calibration's sampler: its machinery gives the closed-form posterior of a straight line;
on necksim's own noisy load curve it holds the truth in its 95 % interval with a converged chain,
the same chain on threads and on a real Dask cluster; Ctrl+C keeps the chain and a later call
continues it; bad settings and foreign chains are refused with one ValueError."""

import json
import os
import subprocess
import sys

import numpy as np
import pytest
from scipy import stats

from necksim.calibration import calibrate
from necksim.calibration_intervals import Free
from necksim.calibration_mcmc import LogPosterior, run_chain, statistics, summarise

from test_calibration import STOP_AT_NECK, load_curve

# A straight line y = a + b x with Gaussian noise: under flat priors the posterior of (a, b) is
# normal about the least-squares line with covariance sigma^2 (X'X)^-1 for a known sigma; with
# the noise sampled under a log-uniform prior, sigma^2 is scaled-inverse-chi-square with n - 2
# degrees of freedom and scale S_min / (n - 2).
X = np.linspace(0.0, 1.0, 12)
TRUE_LINE = (1.0, 2.0)
LINE_NOISE = 0.1
Y = TRUE_LINE[0] + TRUE_LINE[1] * X + LINE_NOISE * np.random.default_rng(7).standard_normal(12)
DESIGN = np.stack([np.ones_like(X), X], axis=1)


def line_misfit(u):
    residual = Y - (u[0] + u[1] * X)
    return float(residual @ residual)


def sampled_line(noise):
    free = [Free("a", -10.0, 10.0), Free("b", -10.0, 10.0)]
    posterior = LogPosterior(line_misfit, free, len(X), noise, 0.0)
    dimensions = 2 + (noise is None)
    rng = np.random.default_rng(3)
    start = np.column_stack([rng.normal(1, 0.5, 32), rng.normal(2, 0.5, 32)] +
                            ([rng.uniform(-2, -0.5, 32)] if noise is None else []))
    assert start.shape == (32, dimensions)
    positions, _, interrupted = run_chain(posterior, start, [posterior(u) for u in start], 3000,
                                          seed=11)
    assert not interrupted
    found = summarise(positions)
    assert found["converged"], found["tau"]
    assert 0.2 < found["acceptance"] < 0.8
    return found, statistics(found["samples"])


@pytest.mark.parametrize("noise", [LINE_NOISE, None], ids=["noise given", "noise sampled"])
def test_the_sampler_gives_the_closed_form_posterior_of_a_straight_line(noise):
    found, posterior = sampled_line(noise)
    exact = np.linalg.solve(DESIGN.T @ DESIGN, DESIGN.T @ Y)
    minimum = line_misfit(exact)
    covariance = np.linalg.inv(DESIGN.T @ DESIGN)
    if noise is not None:
        sd = noise * np.sqrt(np.diag(covariance))
        quantile = stats.norm.ppf(0.975)
    else:
        freedom = len(X) - 2
        sd = np.sqrt(minimum / freedom * np.diag(covariance))
        quantile = stats.t.ppf(0.975, freedom)
        sd = sd * np.sqrt(freedom / (freedom - 2))  # Student's t's standard deviation
        # sigma^2 ~ S_min / chi2(n - 2); the noise is sampled as log10 of sigma.
        low, high = np.sqrt(minimum / stats.chi2.ppf([0.975, 0.025], freedom))
        np.testing.assert_allclose(10.0 ** posterior["interval95"][2], [low, high], rtol=0.08)
    np.testing.assert_allclose(posterior["mean"][:2], exact, atol=0.05 * sd.max())
    np.testing.assert_allclose(posterior["std"][:2], sd, rtol=0.08)
    scale = sd / (np.sqrt(freedom / (freedom - 2)) if noise is None else 1.0)
    for i in range(2):
        np.testing.assert_allclose(posterior["interval95"][i],
                                   [exact[i] - quantile * scale[i], exact[i] + quantile * scale[i]],
                                   atol=0.15 * sd[i])
    correlation = covariance[0, 1] / np.sqrt(covariance[0, 0] * covariance[1, 1])
    assert abs(np.corrcoef(found["samples"][:, :2], rowvar=False)[0, 1] - correlation) < 0.05


def test_a_load_curve_posterior_holds_the_truth_alike_on_threads_and_on_dask(tmp_path):
    from daskcluster import dask_cluster

    truth = 3000.0
    data = load_curve({"Amax": truth})
    settings = dict(base=STOP_AT_NECK, method="mcmc", walkers=16, steps=300, noise=0.01, seed=1)
    local = calibrate(data, {"Amax": (1000, 9000, "log")}, jobs=2, **settings)
    assert local.convergence["converged"], local.convergence
    assert local.convergence["warning"] is None
    low, high = local.interval95["Amax"]
    assert low <= truth <= high, local.posterior
    assert high / low < 1.2  # 1 % noise on 20 points says much more than the prior
    assert low <= local.parameters["Amax"] <= high
    assert 0.15 < local.convergence["acceptance"] < 0.8
    assert local.noise["model"] > 0
    with dask_cluster(tmp_path, env=dict(os.environ)) as (client, _):
        remote = calibrate(data, {"Amax": (1000, 9000, "log")}, client=client, **settings)
    assert np.array_equal(remote.chain[1], local.chain[1])
    assert np.array_equal(remote.chain[2], local.chain[2])
    assert remote.posterior == local.posterior
    local.save(tmp_path / "out")
    saved = json.loads((tmp_path / "out" / "calibration.json").read_text())
    assert saved["method"].startswith("posterior sampled with emcee")
    assert saved["interval95"]["Amax"] == [low, high]
    assert saved["interval_method"] == {"Amax": "posterior"}
    assert set(saved["posterior"]["Amax"]) >= {"mean", "median", "interval68", "interval95"}
    for name in ("chain.csv", "corner.png", "overlay.png", "best-run.json"):
        assert (tmp_path / "out" / name).stat().st_size > 0
    chain = (tmp_path / "out" / "chain.csv").read_text().splitlines()
    assert chain[0].startswith("# necksim-chain/1 ") and '"walkers": 16' in chain[0]
    assert chain[1] == "step,walker,Amax,log_posterior" and len(chain) == 2 + 301 * 16


LOAD_CURVE = load_curve({"Amax": 3000.0})
BAD = [
    ({"walkers": 3, "noise": None}, "walkers must be at least twice the sampled dimensions "
     r"\(2, the noise among them\): at least 4, not 3"),
    ({"steps": 0}, "steps must be a whole number >= 1"),
    ({"method": "bayes"}, "method must be one of fit, mcmc"),
    ({"resume": "/nonexistent/chain.csv"}, "cannot read the chain"),
]


@pytest.mark.parametrize("settings, message", BAD, ids=[m[:30] for _, m in BAD])
def test_bad_settings_are_refused_before_anything_runs(settings, message):
    with pytest.raises(ValueError, match=message):
        calibrate(LOAD_CURVE, {"Amax": (1000, 9000, "log")},
                  **{"method": "mcmc", "walkers": 4, "steps": 5, "noise": 0.01, **settings})


# Ctrl+C pressed once the sampler has taken this many steps (not after a time, which a loaded
# machine may spend before the first step).
INTERRUPT_AT_STEP = """
import emcee
sample = emcee.EnsembleSampler.sample
def interrupted_sample(self, *arguments, **options):
    for state in sample(self, *arguments, **options):
        yield state
        if self.iteration == {}:
            os.kill(os.getpid(), signal.SIGINT)
emcee.EnsembleSampler.sample = interrupted_sample
"""


def run_command(tmp_path, *arguments, interrupt_at_step=None):
    code = ("import signal, os, sys\n"
            "from necksim.calibration_cli import main\n" +
            (INTERRUPT_AT_STEP.format(interrupt_at_step) if interrupt_at_step else "") +
            "sys.exit(main(sys.argv[1:]))\n")
    return subprocess.run([sys.executable, "-c", code, str(tmp_path / "data.csv"),
                           "--free", "Amax=1000:9000:log", "--method", "mcmc", "--walkers", "4",
                           "--jobs", "2", "--noise", "0.01", "--replicates", "2",
                           "--out", str(tmp_path / "out"), *arguments],
                          capture_output=True, text=True, timeout=300)


def test_ctrl_c_keeps_the_chain_and_a_later_call_continues_it(tmp_path):
    LOAD_CURVE.to_csv(tmp_path / "data.csv", index=False)
    done = run_command(tmp_path, "--steps", "1000000", interrupt_at_step=40)
    assert done.returncode == 130, done.stderr
    assert "interrupted; the chain so far was written" in done.stderr
    first = (tmp_path / "out" / "chain.csv").read_text().splitlines()
    steps = json.loads(first[0].split(" ", 2)[2])["steps"]
    assert 40 <= steps < 1000000 and len(first) == 2 + (steps + 1) * 4
    assert json.loads((tmp_path / "out" / "calibration.json").read_text())["interrupted"]
    (tmp_path / "out" / "chain.csv").rename(tmp_path / "kept.csv")
    done = run_command(tmp_path, "--steps", str(steps + 20), "--resume",
                       str(tmp_path / "kept.csv"))
    assert done.returncode == 0, done.stderr
    assert "chain: 4 walkers x " + str(steps + 20) + " steps" in done.stdout
    second = (tmp_path / "out" / "chain.csv").read_text().splitlines()
    assert second[2:2 + len(first) - 2] == first[2:] and len(second) == 2 + (steps + 21) * 4
    # A chain of other free parameters cannot be continued.
    done = subprocess.run([sys.executable, "-m", "necksim.calibration_cli",
                           str(tmp_path / "data.csv"), "--free", "YoungModulus=5000:20000",
                           "--method", "mcmc", "--walkers", "4", "--noise", "0.01",
                           "--resume", str(tmp_path / "kept.csv"), "--out",
                           str(tmp_path / "other")], capture_output=True, text=True, timeout=120)
    assert done.returncode == 2 and "is of other free parameters" in done.stderr, done.stderr



def test_an_integer_cell_runs_rounded_and_a_free_noise_is_sampled_and_said(tmp_path):
    from necksim.calibration_report import posterior_report

    result = calibrate(LOAD_CURVE, {"Heterogeneity": (20, 80), "Amax": (1000, 9000, "log")},
                       base=STOP_AT_NECK, method="mcmc", walkers=6, steps=4, seed=2,
                       replicates=2, jobs=2)
    assert isinstance(result.parameters["Heterogeneity"], int)
    assert result.run_file["parameters"]["Heterogeneity"] == \
        str(result.parameters["Heterogeneity"])
    assert set(result.posterior) == {"Heterogeneity", "Amax", "noise"}
    low, high = result.posterior["noise"]["interval95"]
    assert 1e-4 <= low <= high <= 1.0
    assert result.noise["estimated"] and result.noise["prior"] == [1e-4, 1.0]
    # A 4-step chain cannot be trusted, and says so.
    assert not result.convergence["converged"] and "shorter than 50" in \
        result.convergence["warning"]
    lines = posterior_report(result)
    assert any(line.startswith("Heterogeneity: an integer cell: sampled continuously, run at "
                               "the rounded value") for line in lines), lines
    assert any("the measurement noise sampled (log-uniform prior 0.01 % to 100 %)" in line
               for line in lines), lines
    assert any(line.startswith("warning: the chain after its burn-in") for line in lines)
    result.save(tmp_path)
    header = (tmp_path / "chain.csv").read_text().splitlines()[1]
    assert header == "step,walker,Heterogeneity,Amax,noise,log_posterior"
