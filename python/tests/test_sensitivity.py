# SPDX-License-Identifier: GPL-3.0-or-later
# necksim.sensitivity on functions with known indices, through the path a model study takes: the
# design's points (necksim.design, as the batch interface makes them) plus an output column make
# a results table, which sobol() and morris() analyse. Then the runs that ended at a limit, the
# refusals and the command line.
import math
import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import necksim
from necksim import sensitivity

PI = repr(math.pi)
# Real cells, so that the design keeps the function's coordinates as drawn.
NAMES = ["Amax", "Ampl", "Krut", "YoungModulus"]


def table(design, ranges, function, seed=0):
    points = necksim.design(design, vary=dict(zip(NAMES, ranges)), seed=seed)
    x = points[NAMES[:len(ranges)]].to_numpy()
    return points.assign(Y=function(x))


def ishigami(x, a=7.0, b=0.1):
    return np.sin(x[:, 0]) + a * np.sin(x[:, 1]) ** 2 + b * x[:, 2] ** 4 * np.sin(x[:, 0])


@pytest.mark.parametrize("function, ranges, s1, st", [
    # Ishigami (a = 7, b = 0.1): the published first-order and total indices.
    (ishigami, [f"uniform(-{PI},{PI})"] * 3, [0.314, 0.442, 0.000], [0.558, 0.442, 0.244]),
    # A linear function of uniform parameters: S1 = ST = c_i^2 var_i / sum, var of U(0, w) w^2/12.
    (lambda x: 1 * x[:, 0] + 2 * x[:, 1] + 3 * x[:, 2] + 0 * x[:, 3],
     ["uniform(0,1)", "uniform(0,1)", "uniform(0,1)", "uniform(0,1)"],
     [1 / 14, 4 / 14, 9 / 14, 0], [1 / 14, 4 / 14, 9 / 14, 0]),
])
def test_sobol_indices_of_functions_with_known_indices(function, ranges, s1, st):
    indices = sensitivity.sobol(table("saltelli:4096", ranges, function), quantity="Y")
    assert list(indices.index) == NAMES[:len(ranges)]
    np.testing.assert_allclose(indices["S1"], s1, atol=0.02)
    np.testing.assert_allclose(indices["ST"], st, atol=0.02)
    assert (indices["S1_low"] <= indices["S1"]).all() and (indices["S1"] <= indices["S1_high"]).all()
    assert (indices["ST_low"] <= indices["ST"]).all() and (indices["ST"] <= indices["ST_high"]).all()
    # The intervals are intervals, narrow at this N, and the settings are recorded.
    assert (indices["ST_high"] - indices["ST_low"]).max() < 0.1
    assert indices.attrs["resamples"] == 1000 and indices.attrs["seed"] == 0
    assert indices.attrs["stops"] == {"none": 4096 * (len(ranges) + 2)}
    assert (indices["limit_runs"] == 0).all() and (indices["rows"] == 4096).all()


def test_a_parameter_that_changes_nothing_has_indices_of_exactly_zero():
    indices = sensitivity.sobol(table("saltelli:64", ["uniform(0,1)"] * 3,
                                      lambda x: x[:, 0] + x[:, 1] ** 2), quantity="Y")
    assert indices.loc["Krut", ["S1", "ST", "S1_low", "ST_high"]].tolist() == [0, 0, 0, 0]


def test_morris_ranks_a_function_of_known_order():
    # mu* of 10 x1 is 10 exactly; 5 x2^2 and sin(2 x3) have smaller effects; x4 none.
    def f(x):
        return 10 * x[:, 0] + 5 * x[:, 1] ** 2 + np.sin(2 * x[:, 2]) + 0 * x[:, 3]

    screening = sensitivity.morris(table("morris:40:4:80", ["uniform(0,1)"] * 4, f, seed=5),
                                   quantity="Y")
    assert list(screening.sort_values("mu_star", ascending=False).index) == NAMES
    assert screening.loc["Amax", "mu_star"] == pytest.approx(10, abs=1e-9)
    assert screening.loc["Amax", "sigma"] == pytest.approx(0, abs=1e-9)
    assert screening.loc["YoungModulus", "mu_star"] == 0
    assert (screening["effects"] == 40).all()
    low, high = screening["mu_star_low"], screening["mu_star_high"]
    assert (low <= screening["mu_star"]).all() and (screening["mu_star"] <= high).all()
    # Spread out, the trajectories still give the same ranking; the order of rows does not matter.
    shuffled = table("morris:40:4:80", ["uniform(0,1)"] * 4, f, seed=5).sample(frac=1, random_state=1)
    pd.testing.assert_frame_equal(sensitivity.morris(shuffled, quantity="Y"), screening)


def limited(design):
    """A results table whose runs stop by neck_rate unless Amax > 0.7 (cycle_limit then)."""
    frame = table(design, ["uniform(0,1)"] * 3, lambda x: x[:, 0] + 2 * x[:, 1])
    frame["StopCode"] = np.where(frame["Amax"] > 0.7, "cycle_limit", "neck_rate")
    frame["Elongation"] = np.where(frame["Amax"] > 0.7, 0.05, frame["Y"])
    return frame


def test_runs_at_a_limit_are_counted_and_analysed_as_chosen():
    frame = limited("saltelli:256")
    with pytest.raises(ValueError, match="did not stop by neck_rate.*choose limits="):
        sensitivity.sobol(frame)
    ab = {name: frame[frame["matrix"] == f"AB{j + 1}"] for j, name in enumerate(NAMES[:3])}
    runaway = sensitivity.sobol(frame, limits="neck_rate")
    for name, rows in ab.items():
        assert runaway.loc[name, "limit_runs"] == (rows["StopCode"] != "neck_rate").sum()
    assert runaway.attrs["analysed"] == "Elongation of the runs that stopped by neck_rate"
    # Only base rows whose every run ran away are used.
    ok = np.logical_and.reduce([(frame[frame["matrix"] == m]["StopCode"] == "neck_rate").to_numpy()
                                for m in ["A", "B", "AB1", "AB2", "AB3"]])
    assert (runaway["rows"] == ok.sum()).all()
    # The indicator depends on Amax alone.
    indicator = sensitivity.sobol(frame, limits="ran_away")
    assert indicator.loc["Amax", "S1"] > 0.9 and indicator.loc["Ampl", "ST"] == 0
    assert indicator.attrs["analysed"].startswith("ran away")
    as_left = sensitivity.sobol(frame, limits="limit_value")
    assert as_left.attrs["rows_used"] == 256
    assert as_left.loc["Amax", "S1"] != runaway.loc["Amax", "S1"]
    screening = sensitivity.morris(limited("morris:20"), limits="neck_rate")
    assert screening.loc["Amax", "limit_runs"] > 0 and screening.loc["Krut", "mu_star"] == 0


@pytest.mark.parametrize("change, call, says", [
    (lambda f: f.drop(columns="matrix"), "sobol", "no 'matrix' column"),
    (lambda f: f, "sobol_missing", "no output 'Elongation'"),
    (lambda f: f[f["point"] % 50 < 6], "sobol", "bootstrap needs at least 8"),
    (lambda f: f.assign(Ampl=0.5), "sobol", "'Ampl' has no range"),
    (lambda f: f[NAMES[:3][::-1] + ["point", "matrix", "Y"]], "sobol", "not A with column"),
    (lambda f: f.iloc[:-1], "sobol", "different numbers of rows"),
    (lambda f: pd.concat([f, f.iloc[:1]]), "sobol", "several rows for one point"),
    (lambda f: f, "sobol_limits", "limits is one of"),
])
def test_bad_results_are_refused(change, call, says):
    frame = change(table("saltelli:50", ["uniform(0,1)"] * 3, lambda x: x.sum(axis=1)))
    with pytest.raises(ValueError, match=says):
        if call == "sobol_missing":
            sensitivity.sobol(frame)
        elif call == "sobol_limits":
            sensitivity.sobol(frame, quantity="Y", limits="maybe")
        else:
            sensitivity.sobol(frame, quantity="Y")


def test_morris_refuses_too_few_trajectories_and_foreign_tables():
    frame = table("morris:3", ["uniform(0,1)"] * 3, lambda x: x.sum(axis=1))
    with pytest.raises(ValueError, match="at least 4 trajectories"):
        sensitivity.morris(frame, quantity="Y")
    with pytest.raises(ValueError, match="no 'trajectory' column"):
        sensitivity.morris(table("saltelli:16", ["uniform(0,1)"] * 3, lambda x: x[:, 0]),
                           quantity="Y")


def test_the_command_line_prints_and_writes_the_indices(tmp_path):
    results = tmp_path / "results.csv"
    table("saltelli:128", [f"uniform(-{PI},{PI})"] * 3, ishigami).to_csv(results, index=False)
    out = tmp_path / "out"
    env = dict(os.environ, MPLBACKEND="Agg")
    command = [sys.executable, "-m", "necksim.sensitivity_cli", str(results), "--method", "sobol",
               "--quantity", "Y", "--out", str(out)]
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    assert done.returncode == 0, done.stderr
    assert "S1_low" in done.stdout and "Amax" in done.stdout and "resamples, seed 0" in done.stdout
    written = pd.read_csv(out / "sensitivity.csv", index_col="parameter")
    assert list(written.index) == NAMES[:3]
    assert (out / "sensitivity.png").stat().st_size > 0
    bad = subprocess.run(command[:-4] + ["--quantity", "Nope"], capture_output=True, text=True,
                         env=env)
    assert bad.returncode == 2 and bad.stderr.startswith("necksim-sensitivity: no output 'Nope'")


def test_a_model_study_from_python_and_from_the_batch_interface_gives_the_same_indices(
        necksim_executable, tmp_path):
    vary = {"Heterogeneity": "uniform(20,80)", "Krut": "loguniform(0.005,0.02)"}
    base = {"CycleLimit": 100000, "ElongationTarget": 100}
    frame = necksim.sweep(design="saltelli:8", vary=vary, base=base)
    assert frame["matrix"].tolist() == [m for m in ("A", "B", "AB1", "AB2") for _ in range(8)]
    indices = sensitivity.sobol(frame, limits="neck_rate", resamples=200)
    assert list(indices.index) == ["Heterogeneity", "Krut"]
    assert indices.attrs["stops"] == {"neck_rate": 32}
    path = tmp_path / "study.csv"
    subprocess.run([necksim_executable, "--set", "CycleLimit=100000", "--set",
                    "ElongationTarget=100", "--design", "saltelli:8",
                    *[f"--vary={name}={text}" for name, text in vary.items()],
                    "--press", "heterogeneity", "--press", "curve", "--press", "execute",
                    "--results", str(path)], check=True, capture_output=True)
    from_file = sensitivity.sobol(pd.read_csv(path), limits="neck_rate", resamples=200)
    pd.testing.assert_frame_equal(from_file, indices)
    screening = necksim.sweep(design="morris:4", vary=vary, base=base)
    assert screening[["trajectory", "step"]].dtypes.tolist() == [np.int64, np.int64]
    assert sensitivity.morris(screening, resamples=200)["effects"].tolist() == [4, 4]
