# SPDX-License-Identifier: GPL-3.0-or-later
# The Program's Python face: typing of values, names and their errors, the views of the state
# (profile, relaxation table, series, labels, notice board) and saving.
import json
import math
import os

import numpy as np
import pytest

import necksim


@pytest.fixture(scope="module")
def measured():
    """A finished m, E, A run: every view has something in it."""
    program = necksim.Program()
    program.mode = "mea"
    for command in ("heterogeneity", "curve", "execute"):
        assert program.press(command).error is None
    return program


@pytest.mark.parametrize("cell,value,text", [
    ("LoadingRate", "1.25", "1.25"),
    ("LoadingRate", 3, "3"),
    ("LoadingRate", 2.0, "2"),
    ("LoadingRate", 0.1, "0.1"),
    ("LoadingRate", 1e-7, "1e-07"),
    ("LoadingRate", np.float64(0.3), "0.3"),
    ("CycleLimit", 5000.0, "5000"),
    ("CycleLimit", np.int64(-7), "-7"),
    ("CycleLimit", 2.5, "2.5"),
    ((3, 7), 12, "12"),
    ((4, 0), " a caption ", " a caption "),
])
def test_values_are_typed_as_text(cell, value, text):
    program = necksim.Program()
    program.set(cell, value)
    assert program.get(cell) == text


def test_comma_separator_types_floats_with_a_comma():
    program = necksim.Program(",")
    assert program.get("LoadingRate") == "1,1"  # the defaults use the separator too
    program.set("MeasureStep", 0.025)
    assert program.get("MeasureStep") == "0,025"
    program.set("GaugeLength", 30.0)
    assert program.get("GaugeLength") == "30"


@pytest.mark.parametrize("cell,value,error,match", [
    ("LoadinRate", 1, KeyError, "did you mean 'LoadingRate'"),
    ("cyclelimit", 1, KeyError, "did you mean 'CycleLimit'"),
    ("EpsMax", 1, KeyError, "did you mean 'epsmax'"),
    ((0, 3), "x", ValueError, "outside columns 1 to 4"),
    ((5, 3), "x", ValueError, "outside columns 1 to 4"),
    ((1, 12), "x", ValueError, "rows 0 to 11"),
    ((1, -1), "x", ValueError, "rows 0 to 11"),
    ([1, 3], "x", TypeError, "parameter name or a \\(column, row\\) pair"),
    ("LoadingRate", True, TypeError, "bool"),
    ("LoadingRate", np.bool_(False), TypeError, "bool"),
    ("LoadingRate", math.nan, ValueError, "finite"),
    ("LoadingRate", -math.inf, ValueError, "finite"),
    ("LoadingRate", None, TypeError, "NoneType"),
    ("LoadingRate", b"1.1", TypeError, "bytes"),
])
def test_bad_cells_and_values_are_refused(cell, value, error, match):
    program = necksim.Program()
    before = program.board
    with pytest.raises(error, match=match):
        program.set(cell, value)
    assert program.board == before


def test_mode_by_name():
    program = necksim.Program()
    assert program.mode == "none"
    for name in necksim.MODES:
        program.mode = name
        assert program.mode == name
        assert program.state()["mode"] == necksim.mode_index(name)
    program.mode = None
    assert program.mode == "none"
    for bad in ("Rate", "measure", 2, ""):
        with pytest.raises(ValueError, match="none, rate, temperature, mea"):
            program.mode = bad


def test_unknown_command_and_separator():
    with pytest.raises(ValueError, match="heterogeneity, curve, execute"):
        necksim.Program().press("run")
    with pytest.raises(ValueError, match="'.' or ','"):
        necksim.Program(";")


def test_press_returns_its_record_also_on_error():
    program = necksim.Program()
    program.set("SectionCount", 1)
    record = program.press("heterogeneity")
    assert record.command == "heterogeneity" and record.error and record.run is None
    program.set("SectionCount", 40)
    program.press("heterogeneity")
    program.set("LoadingRate", "x")
    program.press("curve")
    record = program.press("execute")
    assert "'x'" in record.error
    assert [press.command for press in program.presses] == ["heterogeneity"] * 2 + ["curve",
                                                                                   "execute"]


def test_run_record_fields_are_the_state_fields(measured):
    record = measured.presses[-1]
    state_run = measured.state()["presses"][-1]["run"]
    assert record.run.as_dict() == state_run
    assert record.run.ReferenceLoad == state_run["ReferenceLoad"]
    assert record.run.repeats[0].StopMessage == state_run["repeats"][0]["StopMessage"]
    assert len(record.run.probes) == len(state_run["probes"]) > 0
    assert record.run.probes[-1].MeasuredE == state_run["probes"][-1]["MeasuredE"]
    with pytest.raises(AttributeError, match="fields: "):
        record.run.Elongatoin


def test_views_equal_the_state(measured):
    state = measured.state()
    table = measured.relaxation_table
    assert table.dtype == np.float64 and table.shape == (2000,)
    assert table.tolist() == state["relaxation"]["RelaxationTable"]
    assert measured.curve_length == state["relaxation"]["CurveLength"]

    profile = measured.profile
    assert profile.Deviation.shape == (200,)
    assert profile.Deviation.tolist() == state["profile"]["Deviation"]
    thinnest = profile.ThinnestSection
    assert profile.Deviation[thinnest - 1] == min(profile.Deviation[:profile.SectionCount])
    assert {k: v for k, v in profile.as_dict().items() if k != "Deviation"} == {
        k: v for k, v in state["profile"].items() if k != "Deviation"}

    assert list(measured.labels) == state["labels"]
    assert measured.notice_board == state["notice_board"]
    assert measured.board == state["board"]
    assert measured.parameters["LoadingRate"] == state["board"][3][1]

    # The charts and their series counts come from the compiled module's tables.
    assert tuple(state["charts"]) == necksim.CHARTS
    for chart in necksim.CHARTS:
        assert measured.series_count(chart) == len(state["charts"][chart])
        assert necksim.SERIES_COUNTS[chart] == len(state["charts"][chart])
        for index, points in enumerate(state["charts"][chart]):
            x, y = measured.series(chart, index)
            assert [[a, b] for a, b in zip(x.tolist(), y.tolist())] == points


def test_series_are_copies():
    program = necksim.Program()
    for command in ("heterogeneity", "curve", "execute"):
        program.press(command)
    x, y = program.series("Chart3", 1)
    kept = x.copy()
    x[:] = -1.0
    assert np.array_equal(program.series("Chart3", 1)[0], kept)
    program.set("CycleLimit", 100)
    program.press("execute")
    assert len(program.series("Chart3", 1)[0]) < len(kept)


def test_series_errors():
    program = necksim.Program()
    with pytest.raises(KeyError, match="did you mean 'Chart3'"):
        program.series("chart3", 0)
    with pytest.raises(IndexError, match="Chart1 has no series 6"):
        program.series("Chart1", 6)
    with pytest.raises(IndexError):
        program.series("Chart1", -1)


def test_save_writes_the_state(measured, tmp_path):
    path = tmp_path / "state.json"
    measured.save(path)
    # The same text but for `created`, which may have moved on by a second in between.
    saved, text = path.read_text(encoding="utf-8"), measured.state_json()
    created = '"created":"'
    assert created in saved and saved.count(created) == text.count(created) == 1
    strip = lambda t: t[:t.index(created)] + t[t.index(created) + len(created) + 20:]
    assert strip(saved) == strip(text)
    assert json.loads(path.read_text(encoding="utf-8"))["format"] == "necksim-state/1"
    assert os.listdir(tmp_path) == ["state.json"]


def test_save_failure_raises_and_leaves_nothing(measured, tmp_path):
    with pytest.raises(OSError):
        measured.save(tmp_path)  # a directory
    with pytest.raises(OSError):
        measured.save(tmp_path / "missing" / "state.json")
    assert os.listdir(tmp_path) == []


def test_help_documents_every_public_function():
    for name in necksim.__all__:
        item = getattr(necksim, name)
        if callable(item):
            assert item.__doc__, name
    for name, member in vars(necksim.Program).items():
        if not name.startswith("_"):
            assert member.__doc__, name
    for name in necksim.PARAMETERS:
        assert name in necksim.__doc__
    assert "kG/mm²" in necksim.__doc__ and "1/s" in necksim.__doc__


def test_save_run_and_load_give_back_the_board_and_mode(tmp_path):
    program = necksim.Program(",")
    program.set("LoadingRate", 0.75)
    program.set("RepeatCount", 4)
    program.mode = "temperature"
    program.save_run(tmp_path / "run.json")
    loaded = necksim.Program(".")
    loaded.set("Shift", 99)  # back to its default by the load
    loaded.load(tmp_path / "run.json")
    assert loaded.mode == "temperature"
    assert loaded.get("LoadingRate") == "0.75" and loaded.get("RepeatCount") == "4"
    assert loaded.get("Shift") == necksim.Program().get("Shift")


def test_load_of_a_saved_state_takes_its_board(measured, tmp_path):
    measured.save(tmp_path / "state.json")
    program = necksim.Program()
    program.load(tmp_path / "state.json")
    assert program.board == measured.board and program.mode == "mea"
    assert program.presses == []  # loading runs nothing


@pytest.mark.parametrize("content,match", [
    ('{"format": "necksim-run/9"}', "necksim-run/9"),
    ('{"format": "necksim-run/1", "parameters": {"LoadingRat": "1"}}', "LoadingRat"),
    ("not json", "bad.json"),
])
def test_bad_files_are_refused_and_change_nothing(tmp_path, content, match):
    path = tmp_path / "bad.json"
    path.write_text(content, encoding="utf-8")
    program = necksim.Program()
    program.set("LoadingRate", 3)
    before = program.board
    with pytest.raises(ValueError, match=match):
        program.load(path)
    assert program.board == before
    with pytest.raises(FileNotFoundError):
        program.load(tmp_path / "missing.json")


def test_a_saved_state_records_the_calls_and_a_run_file_its_version(tmp_path):
    program = necksim.Program(",")
    program.set("Heterogeneity", 60)
    program.set((1, 3), "0,8")
    program.mode = "rate"
    program.save_run(tmp_path / "run.json")
    program.load(str(tmp_path / "run.json"))
    program.press("profile")
    calls = ["Program(decimal_separator=',')", "set('Heterogeneity', 60)", "set((1, 3), '0,8')",
             "mode = 'rate'", f"load({str(tmp_path / 'run.json')!r})", "press('profile')"]
    assert program.state()["command_line"] == calls
    program.save(tmp_path / "state.json")
    assert json.loads((tmp_path / "state.json").read_text())["command_line"] == calls
    assert json.loads((tmp_path / "run.json").read_text())["necksim_version"] == necksim.__version__
