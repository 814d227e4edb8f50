# SPDX-License-Identifier: GPL-3.0-or-later
# The plot helpers draw the charts' series with their quantities and units.
import matplotlib

matplotlib.use("Agg")
import numpy as np
import pytest

import necksim
import necksim.plot


@pytest.fixture(scope="module")
def series_run():
    return necksim.run({"RepeatCount": 2, "CycleLimit": 2000}, mode="rate")


def test_load_curves_overlay_every_repeat_of_every_run(series_run):
    other = necksim.run({"Heterogeneity": 90})
    ax = necksim.plot.load_curves({"series": series_run, "dR 90": other})
    lines = ax.get_lines()
    assert len(lines) == 3
    x, y = series_run.series("Chart3", 2)
    assert np.array_equal(lines[1].get_xdata(), x) and np.array_equal(lines[1].get_ydata(), y)
    assert "kG" in ax.get_ylabel() and "elongation" in ax.get_xlabel()
    assert "1/s" in lines[0].get_label()


def test_diameter_and_relaxation_curves(series_run):
    ax = necksim.plot.diameter_curves(series_run)
    assert len(ax.get_lines()) == 2 + 2 * 2 and "mm" in ax.get_ylabel()
    ax = necksim.plot.relaxation_curve(series_run)
    x, y = series_run.series("Chart1", 1)
    assert np.array_equal(ax.get_lines()[1].get_ydata(), y)
    assert "1/s" in ax.get_ylabel() and "1e-5" in ax.get_xlabel()


def test_results_against_a_swept_parameter():
    table = necksim.sweep({"LoadingRate": [0.5, 2], "Heterogeneity": [46, 10, 80]})
    ax = necksim.plot.results(table, "Heterogeneity", "ReferenceLoad_kG", by="LoadingRate")
    lines = ax.get_lines()
    assert len(lines) == 2
    assert list(lines[0].get_xdata()) == [10, 46, 80]  # sorted along the axis
    assert ax.get_xlabel() == "Heterogeneity, µm" and ax.get_ylabel() == "ReferenceLoad, kG"
    assert [line.get_label() for line in lines] == ["LoadingRate = 0.5 1/s", "LoadingRate = 2 1/s"]


@pytest.mark.parametrize("column,label", [
    ("Elongation", "Elongation, relative, ΔL/L0"), ("LastCycle", "LastCycle, cycles"),
    ("PeakLoad_kG", "PeakLoad, kG"), ("TimeStep_s", "TimeStep, s"),
    ("LoadingRate_1_s", "LoadingRate, 1/s"), ("Temperature_K", "Temperature, K"),
    ("MeasuredE_kG_mm2", "MeasuredE, kG/mm^2"), ("NeckDiameter_mm", "NeckDiameter, mm"),
    ("MLocal", "MLocal")])
def test_results_axes_name_the_unit_even_of_a_table_read_back_from_csv(tmp_path, column, label):
    import pandas as pd

    table = necksim.sweep({"Heterogeneity": [10, 46]}, mode="mea")
    table.to_csv(tmp_path / "table.csv", index=False)
    for frame in (table, pd.read_csv(tmp_path / "table.csv")):
        ax = necksim.plot.results(frame, "Heterogeneity", column)
        assert (ax.get_xlabel(), ax.get_ylabel()) == ("Heterogeneity, µm", label)



def test_load_curves_take_the_last_execute_even_when_another_press_followed():
    program = necksim.run({"RepeatCount": 2, "CycleLimit": 2000}, mode="rate")
    labels = [line.get_label() for line in necksim.plot.load_curves(program).get_lines()]
    assert len(labels) == 2
    program.press("curve")
    assert program.presses[-1].run is None
    again = [line.get_label() for line in necksim.plot.load_curves(program).get_lines()]
    assert again == labels
