# SPDX-License-Identifier: GPL-3.0-or-later
# run(), Program.results() and sweep() on local threads: the results table's rows hold the batch
# run's values for the same options, in grid order, identical whatever the thread count.
import json
import math
import signal
import subprocess
import textwrap
import threading
import time

import numpy as np
import pandas as pd
import pytest

import necksim
from conftest import signal_child

FULL = ["--press", "heterogeneity", "--press", "curve", "--press", "execute"]
INTERRUPTED = "Расчёт прерван пользователем"


def batch_run(batch_state, parameters, mode):
    arguments = ["--decimal-separator", "."]
    for name, text in parameters.items():
        column, row = necksim.cell_address(name)
        arguments += ["--set", f"{column},{row}={text}"]
    if mode is not None:
        arguments += ["--mode", mode]
    return json.loads(batch_state(arguments + FULL)[0])


# (parameters as texts, mode): every mode, repeats, a failing curve, an unreadable cell.
RUNS = [
    ({}, None),
    ({"Heterogeneity": "70", "LoadingRate": "0.7"}, "none"),
    ({"RepeatCount": "3"}, "rate"),
    ({"RepeatCount": "2", "TemperatureStep": "40"}, "temperature"),
    ({"MeasureStep": "0.025"}, "mea"),
    ({"epsmax": "2500"}, "mea"),
    ({"LoadingRate": "slow"}, "rate"),
    ({"SectionCount": "1"}, None),
]


@pytest.mark.parametrize("parameters,mode", RUNS, ids=[f"{m}-{'-'.join(p)}" for p, m in RUNS])
def test_results_rows_hold_the_batch_run_values(batch_state, parameters, mode):
    state = batch_run(batch_state, parameters, mode)
    table = necksim.run(parameters, mode).results()

    errors = [press["error"] for press in state["presses"] if press["error"]]
    run = state["presses"][-1].get("run")
    repeats = run["repeats"] if run and run["repeats"] else [None]
    assert len(table) == len(repeats)
    assert (table["point"] == 0).all() and (table["SweepPoints"] == 1).all()
    assert list(table["Mode"]) == [mode or "none"] * len(table)
    assert list(table["Error"]) == [errors[0] if errors else None] * len(table)
    for (_, row), repeat in zip(table.iterrows(), repeats):
        if repeat is None:
            assert pd.isna(row["repeat"]) and math.isnan(row["Elongation"])
            continue
        assert row["repeat"] == repeat["RepeatIndex"]
        assert row["LoadingRate_1_s"] == repeat["LoadingRate"]
        assert row["TimeStep_s"] == repeat["TimeStep"]
        assert row["LastCycle"] == repeat["LastCycle"]
        assert row["Elongation"] == repeat["Elongation"]
        assert row["StopMessage"] == repeat["StopMessage"]
        assert row["ReferenceLoad_kG"] == run["ReferenceLoad"]
    if mode == "mea":
        probes = run["probes"] if run else []
        assert list(table["Probes"]) == [len(probes)] * len(table)
        if probes:
            assert table["MeasuredE_kG_mm2"].iloc[0] == probes[-1]["MeasuredE"]
            assert table["MAverage"].iloc[0] == probes[-1]["MAverage"]
    else:
        assert "MeasuredE_kG_mm2" not in table.columns


GRID = {"Heterogeneity": [20, 46, 80], "LoadingRate": ["0.5", 1.1, 2.25], "RepeatCount": [1, 2]}


@pytest.fixture(scope="module")
def rate_table():
    return necksim.sweep(GRID, base={"CycleLimit": 2000}, mode="rate", jobs=4)


def test_sweep_is_in_grid_order_last_key_fastest(rate_table):
    points = rate_table.drop_duplicates("point")
    assert list(points["point"]) == list(range(18))
    # The swept columns in their cells' types: integers and reals, not texts.
    assert list(points["Heterogeneity"]) == [20] * 6 + [46] * 6 + [80] * 6
    assert list(points["LoadingRate"][:6]) == [0.5, 0.5, 1.1, 1.1, 2.25, 2.25]
    assert list(points["RepeatCount"][:4]) == [1, 2, 1, 2]
    assert [str(points[name].dtype) for name in GRID] == ["int64", "float64", "int64"]
    # One row per repeat.
    assert list(rate_table.groupby("point").size()) == [1, 2] * 9
    assert list(rate_table.columns[:5]) == ["point", "Heterogeneity", "LoadingRate",
                                            "RepeatCount", "Mode"]


def test_sweep_rows_equal_single_runs(rate_table):
    for point in (0, 7, 17):
        rows = rate_table[rate_table["point"] == point]
        parameters = {"CycleLimit": 2000, **{name: rows[name].iloc[0] for name in GRID}}
        single = necksim.run(parameters, mode="rate").results()
        swept = rows.drop(columns=["point", *GRID, "SweepId", "SweepPoints"])
        pd.testing.assert_frame_equal(
            swept.reset_index(drop=True),
            single.drop(columns=["point", "SweepId", "SweepPoints"]), check_exact=True)


# The sweep sets up each point itself, in compiled code: the separator, the presses and the mode
# it was given must act as they do on a Program.
@pytest.mark.parametrize("separator,presses,mode", [
    (",", necksim.DEFAULT_PRESSES, "temperature"),
    (".", ("curve", "execute"), None),
    (",", ("profile",), "mea"),
])
def test_each_point_is_set_up_as_a_program_is(separator, presses, mode):
    grid = {"LoadingRate": [0.75, "2,5" if separator == "," else "2.5"], "Heterogeneity": [30, 60]}
    base = {"CycleLimit": 1500, "RepeatCount": 2}
    table = necksim.sweep(grid, base=base, mode=mode, presses=presses,
                          decimal_separator=separator, jobs=3)
    assert table["point"].nunique() == 4
    for point, rows in table.groupby("point"):
        parameters = {**base, **{name: rows[name].iloc[0] for name in grid}}
        single = necksim.run(parameters, mode, presses, separator).results()
        pd.testing.assert_frame_equal(
            rows.drop(columns=["point", *grid, "SweepId", "SweepPoints"]).reset_index(drop=True),
            single.drop(columns=["point", "SweepId", "SweepPoints"]), check_exact=True)


@pytest.mark.parametrize("jobs", [1, 3, None, 64])
def test_sweep_is_the_same_whatever_the_threads(rate_table, jobs):
    table = necksim.sweep(GRID, base={"CycleLimit": 2000}, mode="rate", jobs=jobs)
    pd.testing.assert_frame_equal(table, rate_table, check_exact=True)


def test_a_sweep_from_another_thread_equals_one_from_the_main_thread(rate_table):
    # Signal handlers run only in the main thread; elsewhere the sweep just waits for its points.
    result = {}
    thread = threading.Thread(target=lambda: result.update(
        table=necksim.sweep(GRID, base={"CycleLimit": 2000}, mode="rate", jobs=2)))
    thread.start()
    thread.join(timeout=120)
    pd.testing.assert_frame_equal(result["table"], rate_table, check_exact=True)


@pytest.mark.parametrize("parameters,mode", [({"LoadingRate": "slow"}, None),
                                             ({"RepeatCount": "2"}, "rate"), ({}, "mea")])
def test_the_public_frame_of_rows_equals_the_compiled_columns(parameters, mode):
    # results_frame takes rows of Python values; sweeps and results() take the columns the
    # compiled module builds. Both give the same frame, gaps and dtypes included.
    program = necksim.run(parameters, mode)
    identity = ("0123456789abcdef", 1)
    columns = necksim._necksim.result_columns([], program._core.mode)
    rows = program._core.result_rows(0, [], *identity)
    compiled = necksim._sweep.frame_of(columns, program._core.result_data(0, [], *identity))
    pd.testing.assert_frame_equal(necksim.results_frame(columns, rows), compiled,
                                  check_exact=True)
    assert compiled.attrs == necksim.results_frame(columns, rows).attrs


def test_failing_points_carry_their_error_and_integer_gaps_are_nullable():
    table = necksim.sweep({"SectionCount": [40, 1], "epsmax": [1000, 3000]}, mode="mea")
    assert list(table["point"]) == [0, 1, 2, 3]
    assert table["Error"].iloc[0] is None
    assert table["Error"].iloc[1] == necksim.run({"epsmax": 3000}).presses[1].error
    assert table["Error"].iloc[2] == "Invalid floating point operation."
    assert table["Probes"].dtype == np.int64
    # Every point here ran a cycle, so PeakLoadCycle has no gap; a point without a run record has.
    assert table["PeakLoadCycle"].dtype == np.int64
    gaps = necksim.sweep({"LoadingRate": [1.1, "slow"]})
    assert gaps["PeakLoadCycle"].dtype == "Int64"
    assert table["Elongation"].dtype == np.float64
    assert table.attrs["units"]["MeasuredE_kG_mm2"] == "kG/mm^2"


def test_a_point_without_run_record_has_one_row_of_gaps():
    table = necksim.sweep({"LoadingRate": [1.1, "slow"]})
    assert list(table["point"]) == [0, 1]
    assert table["repeat"].dtype == "Int64" and table["LastCycle"].dtype == "Int64"
    assert list(table["repeat"].isna()) == [False, True]
    assert math.isnan(table["Elongation"].iloc[1]) and table["StopCode"].iloc[1] is None
    assert table["Error"].iloc[1] == necksim.run({"LoadingRate": "slow"}).presses[-1].error


def test_sweep_id_identifies_the_sweep(rate_table):
    assert rate_table["SweepId"].nunique() == 1
    assert (rate_table["SweepPoints"] == 18).all()
    other = necksim.sweep({"Heterogeneity": [20, 46]}, mode="rate")
    again = necksim.sweep({"Heterogeneity": ["20", "46"]}, mode="rate")
    assert other["SweepId"].iloc[0] != rate_table["SweepId"].iloc[0]
    assert again["SweepId"].iloc[0] == other["SweepId"].iloc[0]


@pytest.mark.parametrize("grid,kwargs,error,match", [
    ({}, {}, ValueError, "one or more parameter names"),
    ({"Heterogenity": [1]}, {}, KeyError, "did you mean 'Heterogeneity'"),
    ({"Heterogeneity": []}, {}, ValueError, "empty"),
    ({"Heterogeneity": "20;40"}, {}, TypeError, "are a list"),
    ({"Heterogeneity": [20], (2, 1): [30]}, {}, ValueError, "swept twice"),
    ({(2, 0): ["x"]}, {}, ValueError, "not one of the 24 value cells"),
    ({"Heterogeneity": [True]}, {}, TypeError, "bool"),
    ({"Heterogeneity": [1]}, {"mode": "fast"}, ValueError, "unknown mode"),
    ({"Heterogeneity": [1]}, {"presses": ("execute", "plot")}, ValueError, "unknown command"),
    ({"Heterogeneity": [1]}, {"base": {"LoadingRat": 1}}, KeyError, "did you mean"),
    ({"Heterogeneity": [1]}, {"jobs": 0}, ValueError, "at least 1"),
    ({"Heterogeneity": list(range(10_000)), "Shift": list(range(1001))}, {}, ValueError,
     "more than 10000000"),
])
def test_bad_sweeps_are_refused(grid, kwargs, error, match):
    with pytest.raises(error, match=match):
        necksim.sweep(grid, **kwargs)


def test_progress_is_reported():
    seen = []
    necksim.sweep({"Heterogeneity": [20, 30, 40]}, progress=lambda done, total:
                  seen.append((done, total)))
    assert seen == [(1, 3), (2, 3), (3, 3)]


SLOW = {"LoadingRate": 0.001, "NeckRateLimit": 1000, "ElongationTarget": 100,
        "CycleLimit": 20_000_000}
BASE = {name: value for name, value in SLOW.items() if name != "CycleLimit"}


def test_stop_ends_a_press_running_in_another_thread():
    program = necksim.Program()
    for name, value in SLOW.items():
        program.set(name, value)
    program.press("heterogeneity")
    program.press("curve")
    thread = threading.Thread(target=program.press, args=("execute",), daemon=True)
    thread.start()
    # A request made before the press has begun has no effect on it, so it is repeated until the
    # press ends; the bound is generous for a press that ends at its next cycle.
    deadline = time.monotonic() + 120
    while thread.is_alive() and time.monotonic() < deadline:
        program.stop()
        thread.join(timeout=0.05)
    assert not thread.is_alive()
    assert program.presses[-1].error is None
    assert program.presses[-1].run.repeats[-1].StopMessage == INTERRUPTED
    assert program.results()["StopCode"].iloc[0] == "interrupted"
    # The next press is not stopped by the old requests.
    program.set("CycleLimit", 100)
    assert program.press("execute").error is None
    assert program.presses[-1].run.repeats[-1].StopMessage != INTERRUPTED


def test_an_error_in_progress_stops_the_sweep_and_is_raised():
    calls = []
    raised = []

    def progress(done, total):
        calls.append((done, total))
        raise RuntimeError("enough")

    def run():
        try:
            # The first point ends at once, the others would run for minutes.
            necksim.sweep({"CycleLimit": [100] + [20_000_000] * 5}, base=BASE, jobs=2,
                          progress=progress)
        except RuntimeError as error:
            raised.append(error)

    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    thread.join(timeout=120)  # generous for points that end at their next cycle
    assert not thread.is_alive()
    assert [str(error) for error in raised] == ["enough"]
    assert calls == [(1, 6)]


def test_ctrl_c_stops_a_local_sweep():
    # The first point ends at once; its progress call says that the sweep is running, and the
    # others would run for minutes unless the signal stops them.
    child_code = textwrap.dedent(f"""
        import necksim
        try:
            necksim.sweep({{"CycleLimit": [100] + [20_000_000] * 31}}, base={BASE!r}, jobs=2,
                          progress=lambda done, total: print("point", done, flush=True))
            print("finished")
        except KeyboardInterrupt:
            print("KeyboardInterrupt")
    """)
    out = signal_child(child_code, ["point 1"], signal.SIGINT)
    assert out.split() == ["KeyboardInterrupt"]


@pytest.mark.parametrize("mode", ["rate", "mea"])
def test_sweep_equals_the_batch_results_table(necksim_executable, tmp_path, mode):
    path = tmp_path / "results.csv"
    swept = {"Heterogeneity": ["20", "46", "80"], "RepeatCount": ["1", "2"], "epsmax": ["1000",
                                                                                     "2500"]}
    arguments = [necksim_executable, "--decimal-separator", ".", "--set", "CycleLimit=2000",
                 "--mode", mode]
    for name, values in swept.items():
        arguments += ["--sweep", f"{name}={';'.join(values)}"]
    arguments += ["--press", "heterogeneity", "--press", "curve", "--press", "execute",
                  "--results", str(path), "--jobs", "2"]
    result = subprocess.run(arguments, capture_output=True, text=True, timeout=300)
    assert result.returncode in (0, 1), result.stderr

    table = necksim.sweep(swept, base={"CycleLimit": 2000}, mode=mode)
    numbers = pd.read_csv(path, float_precision="round_trip")
    texts = pd.read_csv(path, dtype=str, keep_default_na=False)
    assert list(numbers.columns) == list(table.columns)
    assert len(numbers) == len(table) and table["Error"].notna().any()
    for name, kind, _ in necksim._necksim.result_columns(list(swept),
                                                         necksim.mode_index(mode)):
        if name in swept:  # the cell's type in Python, the typed text in the batch table
            np.testing.assert_array_equal(numbers[name].to_numpy(), table[name].to_numpy())
            assert list(texts[name]) == [str(value) for value in table[name]], name
        elif kind == "text":
            ours = ["" if value is None else value for value in table[name]]
            assert list(texts[name]) == ours, name
        else:
            ours = table[name].astype("float64").to_numpy()
            np.testing.assert_array_equal(numbers[name].astype("float64").to_numpy(), ours,
                                          err_msg=name)


@pytest.mark.parametrize("grid,kind", [
    ({"Heterogeneity": [100, 20, 46]}, "int64"),
    ({"LoadingRate": ["1,5", "0,25"]}, "float64"),
    ({"Heterogeneity": ["20", "x"]}, "object"),   # a text the cell cannot read stays a text
    ({"Heterogeneity": ["$14", "20"]}, "object"),  # so does a hexadecimal one
])
def test_swept_columns_take_their_cells_type_and_sort_by_number(grid, kind):
    separator = "," if "," in str(grid) else "."
    table = necksim.sweep(grid, base={"CycleLimit": 10}, decimal_separator=separator)
    (name, values), = grid.items()
    assert str(table[name].dtype) == kind
    if kind != "object":
        expected = sorted(float(str(v).replace(",", ".")) for v in values)
        assert list(table.sort_values(name)[name]) == expected
    else:
        assert list(table[name]) == [str(v) for v in values]


def test_a_single_run_results_table_is_the_programs_results(necksim_executable, tmp_path):
    # --results without --sweep: one point, the run of the same options, SweepId included.
    path = tmp_path / "one.csv"
    subprocess.run([necksim_executable, "--mode", "rate", "--set", "RepeatCount=2",
                    "--set", "RateMultiplier=0.5", "--set", "CycleLimit=100000",
                    "--set", "ElongationTarget=100", "--press", "heterogeneity", "--press",
                    "curve", "--press", "execute", "--results", str(path)],
                   check=True, capture_output=True)
    program = necksim.Program()
    program.mode = "rate"
    for name, value in (("RepeatCount", 2), ("RateMultiplier", 0.5), ("CycleLimit", 100000),
                        ("ElongationTarget", 100)):
        program.set(name, value)
    for command in ("heterogeneity", "curve", "execute"):
        program.press(command)
    ours = program.results()
    batch = pd.read_csv(path, float_precision="round_trip", keep_default_na=False,
                        na_values=[""])
    assert list(batch.columns) == list(ours.columns) and len(batch) == 2
    assert list(batch["StopCode"]) == ["neck_rate", "neck_rate"]
    for name in ours.columns:
        if ours[name].dtype == object:
            assert list(batch[name].fillna("")) == list(ours[name].fillna("")), name
        else:
            np.testing.assert_array_equal(batch[name].to_numpy(dtype=float),
                                          ours[name].to_numpy(dtype=float), err_msg=name)
    metadata = json.loads((tmp_path / "one.csv-metadata.json").read_text())
    assert metadata["necksim:design"]["kind"] == "single"
    assert metadata["necksim:fixed"]["board"]["RateMultiplier"] == "0.5"
