# SPDX-License-Identifier: GPL-3.0-or-later
# Stress–strain curves and the rate-sensitivity table from Python: the rows of the batch
# interface's stress_strain.csv and rate_sensitivity.csv to the last bit, with units, and their
# plots.
import subprocess

import matplotlib

matplotlib.use("Agg")
import numpy as np
import pandas as pd
import pytest

import necksim
import necksim.plot

BOARD = {"RepeatCount": 3, "RateMultiplier": 0.5, "CycleLimit": 100000, "ElongationTarget": 100}


@pytest.fixture(scope="module")
def rate_run():
    return necksim.run(BOARD, mode="rate")


def batch_tables(executable, tmp_path):
    options = ["--mode", "rate"]
    for name, value in BOARD.items():
        options += ["--set", f"{name}={value}"]
    subprocess.run([executable, *options, "--press", "heterogeneity", "--press", "curve",
                    "--press", "execute", "--csv", str(tmp_path)], check=True)
    # Read as texts: the comparison is of the numbers' shortest round-trip texts.
    return (pd.read_csv(tmp_path / "stress_strain.csv", dtype=str, keep_default_na=False),
            pd.read_csv(tmp_path / "rate_sensitivity.csv", dtype=str, keep_default_na=False))


def as_texts(frame):
    """The frame's numbers as the batch CSV writes them: integers as digits, reals in their
    shortest round-trip form (repr), NaN as an empty field."""
    texts = {}
    for name in frame.columns:
        column = frame[name]
        if column.dtype.kind == "i":
            texts[name] = [str(v) for v in column]
        else:
            texts[name] = ["" if np.isnan(v) else repr(float(v)).removesuffix(".0")
                           for v in column]
    return pd.DataFrame(texts)


def test_the_tables_are_the_batch_csv_files_bit_for_bit(rate_run, necksim_executable, tmp_path):
    curves, rates = batch_tables(necksim_executable, tmp_path)
    frame = rate_run.stress_strain()
    assert len(frame) > 1000 and sorted(set(frame["repeat"])) == [1, 2, 3]
    pd.testing.assert_frame_equal(as_texts(frame), curves)
    pd.testing.assert_frame_equal(as_texts(rate_run.rate_sensitivity()), rates)


def test_units_and_dtypes(rate_run):
    frame = rate_run.stress_strain()
    assert frame["repeat"].dtype == np.int64 and frame["Cycle"].dtype == np.int64
    assert frame.attrs["units"] == {"EngineeringStress_MPa": "MPa", "TrueStress_MPa": "MPa",
                                    "Load_kG": "kG", "Load_N": "N", "NeckDiameter_mm": "mm"}
    np.testing.assert_array_equal(frame["Load_N"], frame["Load_kG"] * 9.80665)
    table = rate_run.rate_sensitivity()
    assert table.attrs["units"]["PeakStress_MPa"] == "MPa"
    assert list(table["repeat"]) == [1, 2, 3] and np.isnan(table["m"][0])
    slope = np.polyfit(table["lg_LoadingRate_1_s"], table["lg_PeakStress_MPa"], 1)[0]
    assert table.attrs["m"] == pytest.approx(slope, rel=1e-12)
    assert 0.1 < table.attrs["m"] < 0.2


def test_without_a_run_the_frames_are_empty():
    program = necksim.Program()
    program.press("heterogeneity")
    assert program.stress_strain().empty and list(program.stress_strain().columns)[:2] == [
        "repeat", "Cycle"]
    table = program.rate_sensitivity()
    assert table.empty and table.attrs["m"] is None


def test_plots_draw_both_curves_and_the_fit(rate_run):
    ax = necksim.plot.stress_strain(rate_run)
    assert len(ax.get_lines()) == 2 * 3
    assert ax.get_ylabel() == "stress, MPa" and "engineering" in ax.get_xlabel()
    engineering, true = ax.get_lines()[:2]
    curve = rate_run.stress_strain().query("repeat == 1")
    np.testing.assert_array_equal(engineering.get_xdata(), curve["EngineeringStrain"])
    np.testing.assert_array_equal(true.get_ydata(), curve["TrueStress_MPa"])
    ax = necksim.plot.rate_sensitivity(rate_run)
    points, fit = ax.get_lines()
    assert len(points.get_xdata()) == 3 and "m = 0.1" in fit.get_label()
    assert "1/s" in ax.get_xlabel() and "MPa" in ax.get_ylabel()
