# SPDX-License-Identifier: GPL-3.0-or-later
"""Calibration: bad input is refused with one clear ValueError; boards made by necksim itself
are recovered from their own noisy data within the stated 95 % intervals; the same seed gives
the same result; the command line writes its three files and refuses bad data and options with
exit 2."""

import json
import os
import socket
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

from necksim.calibration import calibrate
from necksim.calibration_data import measured_data
from necksim.calibration_model import Model

STOP_AT_NECK = {"CycleLimit": 200000, "ElongationTarget": 100}
# CI may have two cores: there the recovery runs a smaller search.
SMALL = len(os.sched_getaffinity(0)) < 4
RATES = np.array([0.3, 0.6, 1.1, 2.0, 4.0])


def noisy(values, seed):
    return values * (1 + 0.01 * np.random.default_rng(seed).standard_normal(len(values)))


def simulated(columns, board, mode=None):
    """The clean values a board gives at the abscissae of a table of ones."""
    shape = measured_data(pd.DataFrame(columns))
    return Model(shape, STOP_AT_NECK, mode, None).simulate({**STOP_AT_NECK, **board})


def rate_table(board, seed=1):
    clean = simulated({"LoadingRate_1_s": RATES, "Elongation": np.ones(len(RATES))}, board)
    return pd.DataFrame({"LoadingRate_1_s": RATES, "Elongation": noisy(clean, seed)})


def load_curve(board, seed=2):
    elongation = np.linspace(0.02, 0.45, 20)
    clean = simulated({"Elongation": elongation, "Load_kG": np.arange(1.0, 21.0)}, board)
    return pd.DataFrame({"Elongation": elongation, "Load_kG": noisy(clean, seed)})


BAD = [
    ("missing columns", pd.DataFrame({"Strain": [0.1, 0.2]}), {"Amax": (1, 10)}, "needs the columns"),
    ("unknown unit", pd.DataFrame({"Elongation": [0.1, 0.2], "Load_MPa": [1.0, 2.0]}),
     {"Amax": (1, 10)}, "unknown load unit"),
    ("NaN", pd.DataFrame({"LoadingRate_1_s": [1.0, np.nan], "Elongation": [0.4, 0.5]}),
     {"Amax": (1, 10)}, "not a finite number"),
    ("too few points", pd.DataFrame({"LoadingRate_1_s": [1.0], "Elongation": [0.4]}),
     {"Amax": (1, 10), "Amin": (0.001, 0.1)}, "cannot determine 2 free parameters"),
    ("reversed bounds", pd.DataFrame({"LoadingRate_1_s": [1.0, 2.0], "Elongation": [0.4, 0.5]}),
     {"Amax": (10, 1)}, "reversed"),
    ("unknown parameter", pd.DataFrame({"LoadingRate_1_s": [1.0, 2.0], "Elongation": [0.4, 0.5]}),
     {"Amxa": (1, 10)}, "did you mean 'Amax'"),
    ("log of zero", pd.DataFrame({"LoadingRate_1_s": [1.0, 2.0], "Elongation": [0.4, 0.5]}),
     {"Ampl": (0, 1, "log")}, "positive bounds"),
    ("swept parameter", pd.DataFrame({"LoadingRate_1_s": [1.0, 2.0], "Elongation": [0.4, 0.5]}),
     {"LoadingRate": (0.1, 1)}, "set by each data point"),
]
TWO_RATES = pd.DataFrame({"LoadingRate_1_s": [1.0, 2.0], "Elongation": [0.4, 0.5]})
BAD_SETTINGS = [
    ({"jobs": 0}, "jobs must be a whole number >= 1"),
    ({"maxiter": -1}, "maxiter must be a whole number >= 1"),
    ({"popsize": 0}, "popsize must be a whole number >= 1"),
    ({"noise": 0}, "noise is a standard deviation > 0"),
    ({"noise": (0.1, "percent")}, "noise is a standard deviation > 0"),
    ({"replicates": -1}, "replicates must be a whole number >= 0"),
]


@pytest.mark.parametrize("settings, message", BAD_SETTINGS, ids=[m for _, m in BAD_SETTINGS])
def test_bad_settings_are_refused_before_anything_runs(settings, message):
    with pytest.raises(ValueError, match=message):
        calibrate(TWO_RATES, {"Amax": (1, 10)}, **{"maxiter": 1, "popsize": 2, **settings})


@pytest.mark.parametrize("case", BAD, ids=[case[0] for case in BAD])
def test_bad_input_is_one_clear_value_error(case):
    _, data, parameters, message = case
    with pytest.raises(ValueError, match=message):
        calibrate(data, parameters, maxiter=1, popsize=2)


def within(result, truth):
    return {name: result.interval95[name][0] <= value <= result.interval95[name][1]
            for name, value in truth.items()}


def test_a_load_curve_gives_back_its_board():
    truth = {"Amax": 3000, "YoungModulus": 10000}
    data = load_curve(truth)
    result = calibrate(data, {"Amax": (1000, 9000, "log"), "YoungModulus": (5000, 20000)},
                       base=STOP_AT_NECK, seed=0, maxiter=6 if SMALL else 15, popsize=8,
                       noise=0.01)
    # The search's budget (popsize 8 x 2 parameters x 16 generations, a polish of 40), and the
    # intervals' few hundred (steps, form, interval ends, two profiles of at most 20 rungs).
    assert result.evaluations <= 8 * 2 * (16 + 1) + 40 + 2 * 20 * 9 + 100
    assert all(np.isfinite(list(result.uncertainty.values())))
    if not SMALL:
        assert within(result, truth) == {name: True for name in truth}, (result.parameters,
                                                                          result.uncertainty)
    # The relative residuals of the best board are of the size of the noise.
    residual = (result.comparison["simulated"] - result.comparison["measured"]) / \
        result.comparison["measured"]
    assert float(np.sqrt(np.mean(residual ** 2))) < 0.03


def test_a_rate_table_gives_back_its_board():
    truth = {"Heterogeneity": 46, "Amax": 3000}
    data = rate_table(truth)
    result = calibrate(data, {"Heterogeneity": (20, 80), "Amax": (1000, 9000, "log")},
                       base=STOP_AT_NECK, seed=0, maxiter=5 if SMALL else 15, popsize=8,
                       noise=0.01)
    assert isinstance(result.parameters["Heterogeneity"], int)
    if not SMALL:
        assert within(result, truth) == {name: True for name in truth}, (result.parameters,
                                                                          result.uncertainty)
    assert result.run_file["format"] == "necksim-run/1"
    assert result.run_file["parameters"]["Heterogeneity"] == str(result.parameters["Heterogeneity"])
    assert result.run_file["parameters"]["CycleLimit"] == "200000"


def test_a_temperature_table_of_two_integer_cells_gives_finite_intervals_holding_the_truth():
    # Two integer cells, 2 % noise: the curvature at one point used to say "inf" for the
    # heterogeneity although the misfit curves clearly; the profile gives both an interval.
    truth = {"Heterogeneity": 70, "ActivationEnergy": 55}
    temperatures = np.array([280.0, 290, 300, 310, 320, 330])
    clean = simulated({"Temperature_K": temperatures, "Elongation": np.ones(6)}, truth)
    data = pd.DataFrame({"Temperature_K": temperatures,
                         "Elongation": clean * (1 + 0.02 * np.random.default_rng(3)
                                                .standard_normal(6))})
    result = calibrate(data, {"Heterogeneity": (20, 120), "ActivationEnergy": (30, 90)},
                       base=STOP_AT_NECK, seed=0, maxiter=8, popsize=6, noise=0.02)
    assert result.interval_method == {"Heterogeneity": "profile", "ActivationEnergy": "profile"}
    assert all(np.isfinite(list(result.uncertainty.values())))
    assert within(result, truth) == {name: True for name in truth}, result.interval95
    assert result.noise["model"] > 0 and not result.noise["estimated"]


def test_the_same_seed_gives_the_same_result_whatever_the_threads():
    data = load_curve({"Amax": 2500, "YoungModulus": 12000}, seed=5)
    runs = [calibrate(data, {"Amax": (1000, 9000, "log"), "YoungModulus": (5000, 20000)},
                      base=STOP_AT_NECK, seed=7, maxiter=2, popsize=4, polish=False,
                      profile_points=1, jobs=jobs) for jobs in (1, 3)]
    assert runs[0].parameters == runs[1].parameters
    assert runs[0].misfit == runs[1].misfit
    assert runs[0].uncertainty == runs[1].uncertainty
    assert runs[0].interval95 == runs[1].interval95


def test_command_line_without_noise_estimates_it_and_its_intervals_hold_the_truth(tmp_path):
    # The worked example's rate table (Heterogeneity 46 µm, Amax 3000 1/s, 1 % noise) with the
    # command's defaults: the interval once printed as 3022.15 +- 15.3 excluded the truth.
    rate_table({"Heterogeneity": 46, "Amax": 3000}).to_csv(tmp_path / "data.csv", index=False)
    (tmp_path / "base.json").write_text(json.dumps(
        {"format": "necksim-run/1", "mode": "none",
         "parameters": {"CycleLimit": "200000", "ElongationTarget": "100"}}))
    command = [sys.executable, "-m", "necksim.calibration_cli", str(tmp_path / "data.csv"),
               "--free", "Heterogeneity=20:80", "--free", "Amax=1000:9000:log",
               "--base", str(tmp_path / "base.json"), "--out", str(tmp_path / "out")]
    done = subprocess.run(command, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert "estimated from the misfit with 3 degrees of freedom" in done.stdout
    assert "the model's own noise" in done.stdout and "(profile: an integer cell" in done.stdout
    result = json.loads((tmp_path / "out" / "calibration.json").read_text())
    assert result["format"] == "necksim-calibration/1" and "profile" in result["method"]
    assert result["interval_method"]["Heterogeneity"] == "profile"
    for name, truth in {"Heterogeneity": 46, "Amax": 3000}.items():
        low, high = result["interval95"][name]
        assert low <= truth <= high, (name, low, high)
        assert f"{name} = " in done.stdout and "95 % interval [" in done.stdout
    assert result["noise"]["estimated"] is True and result["noise"]["degrees_of_freedom"] == 3
    run = json.loads((tmp_path / "out" / "best-run.json").read_text())
    assert run["parameters"]["CycleLimit"] == "200000"
    assert (tmp_path / "out" / "overlay.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_command_line_takes_the_noise_given(tmp_path):
    load_curve({"Amax": 3000, "YoungModulus": 10000}).to_csv(tmp_path / "data.csv", index=False)
    command = [sys.executable, "-m", "necksim.calibration_cli", str(tmp_path / "data.csv"),
               "--free", "Amax=1000:9000:log", "--maxiter", "2", "--popsize", "4",
               "--noise", "0.01", "--replicates", "2", "--out", str(tmp_path / "out")]
    done = subprocess.run(command, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert "noise 1 % (given)" in done.stdout and "2 replicates" in done.stdout
    result = json.loads((tmp_path / "out" / "calibration.json").read_text())
    assert result["noise"]["measured"] == 0.01 and result["noise"]["estimated"] is False


def test_an_absolute_noise_in_newtons_is_taken_in_the_data_unit():
    data = load_curve({"Amax": 3000, "YoungModulus": 10000})
    data = pd.DataFrame({"Elongation": data["Elongation"], "Load_N": data["Load_kG"] * 9.80665})
    result = calibrate(data, {"Amax": (1000, 9000, "log")}, base=STOP_AT_NECK, maxiter=2,
                       popsize=4, noise=(100.0, "absolute"), replicates=2)
    assert result.noise["unit"] == "N" and result.noise["measured"] == pytest.approx(100.0)
    assert not result.noise["estimated"]
    low, high = result.interval95["Amax"]
    assert low <= result.parameters["Amax"] <= high


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


OPTIONS = [
    (["--free", "Amax=1000:9000:log"], "needs the columns"),
    (["--free", "Amax=9000:1000"], "reversed"),
    (["--free", "Amax"], "malformed --free"),
    ([], "at least one --free"),
    (["--free", "Amax=1:2", "--jobs", "0"], "--jobs: must be 1 or more, not 0"),
    (["--free", "Amax=1:2", "--maxiter", "-1"], "--maxiter: must be 1 or more, not -1"),
    (["--free", "Amax=1:2", "--popsize", "0"], "--popsize: must be 1 or more, not 0"),
    (["--free", "Amax=1:2", "--noise", "-0.01"], "--noise must be above 0"),
    (["--free", "Amax=1:2", "--noise", "0.01:percent"], "malformed --noise"),
    (["--free", "Amax=1:2", "--scheduler-file", "missing.json"],
     "cannot read the scheduler file 'missing.json': No such file or directory"),
    (["--free", "Amax=1:2", "--scheduler-file", "garbage.json"], "is not a Dask scheduler file"),
    (["--free", "Amax=1:2", "--scheduler-file", "closed.json", "--connect-timeout", "1"],
     "cannot reach the Dask scheduler 'tcp://127.0.0.1:"),
]


@pytest.mark.parametrize("arguments, message", OPTIONS, ids=[m for _, m in OPTIONS])
def test_command_line_refuses_bad_input_with_exit_two(tmp_path, arguments, message):
    data = pd.DataFrame({"Strain": [0.1, 0.2]}) if "columns" in message else \
        pd.DataFrame({"LoadingRate_1_s": [1.0, 2.0], "Elongation": [0.4, 0.5]})
    data.to_csv(tmp_path / "data.csv", index=False)
    (tmp_path / "garbage.json").write_bytes(b"\xff[[[ not json")
    (tmp_path / "closed.json").write_text(json.dumps({"address": f"tcp://127.0.0.1:{free_port()}"}))
    done = subprocess.run([sys.executable, "-m", "necksim.calibration_cli",
                           str(tmp_path / "data.csv"), *arguments, "--out", str(tmp_path / "o")],
                          capture_output=True, text=True, timeout=120, cwd=tmp_path)
    assert done.returncode == 2
    lines = done.stderr.strip().splitlines()
    assert len(lines) == 1 and message in lines[0], done.stderr
    assert not (tmp_path / "o").exists()


def test_a_dask_cluster_gives_the_local_result(tmp_path):
    from daskcluster import dask_cluster

    data = load_curve({"Amax": 2500, "YoungModulus": 12000}, seed=5)
    settings = dict(base=STOP_AT_NECK, seed=3, maxiter=1, popsize=3, polish=False,
                    profile_points=1)
    free = {"Amax": (1000, 9000, "log"), "YoungModulus": (5000, 20000)}
    local = calibrate(data, free, jobs=2, **settings)
    environment = dict(os.environ)
    with dask_cluster(tmp_path, env=environment) as (client, _):
        remote = calibrate(data, free, client=client, **settings)
    assert remote.parameters == local.parameters
    assert remote.misfit == local.misfit
    assert remote.evaluations == local.evaluations
    assert remote.uncertainty == local.uncertainty
    assert remote.interval95 == local.interval95


def test_ctrl_c_keeps_the_best_board_so_far(tmp_path):
    data = load_curve({"Amax": 3000, "YoungModulus": 10000})
    data.to_csv(tmp_path / "data.csv", index=False)
    command = [sys.executable, "-c",
               "import signal, threading, os, sys\n"
               "from necksim.calibration_cli import main\n"
               "threading.Timer(1.5, lambda: os.kill(os.getpid(), signal.SIGINT)).start()\n"
               "sys.exit(main(sys.argv[1:]))\n",
               str(tmp_path / "data.csv"), "--free", "Amax=1000:9000:log",
               "--free", "YoungModulus=5000:20000", "--maxiter", "1000", "--popsize", "100",
               "--jobs", "2", "--out", str(tmp_path / "out")]
    environment = dict(os.environ)
    done = subprocess.run(command, capture_output=True, text=True, timeout=300, env=environment)
    assert done.returncode == 130, done.stderr
    assert "interrupted" in done.stderr
    run = json.loads((tmp_path / "out" / "best-run.json").read_text())
    assert set(run["parameters"]) >= {"Amax", "YoungModulus"}
    result = json.loads((tmp_path / "out" / "calibration.json").read_text())
    assert result["interrupted"] is True
    assert 0 < result["evaluations"] < 1000 * 40
