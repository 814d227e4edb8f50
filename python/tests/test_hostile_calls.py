# SPDX-License-Identifier: GPL-3.0-or-later
# Calls of the Python face with arguments the compiled module cannot take, and records handed
# to copy and pickle: each ends in the API's own exception, with its own message, and the
# program is unchanged.
import copy
import pickle

import pytest
from conftest import exact_state

import necksim


@pytest.fixture(scope="module")
def executed():
    program = necksim.Program()
    program.mode = "mea"
    for command in ("heterogeneity", "curve", "execute"):
        program.press(command)
    return program


def test_records_copy_and_pickle(executed):
    for record in (executed.presses[2], executed.presses[2].run, executed.presses[2].run.repeats[0],
                   executed.presses[2].run.probes[0]):
        for twin in (copy.copy(record), copy.deepcopy(record),
                     pickle.loads(pickle.dumps(record, protocol=pickle.HIGHEST_PROTOCOL)),
                     pickle.loads(pickle.dumps(record, protocol=0))):
            assert type(twin) is type(record)
            assert twin == record
            assert twin.as_dict() == record.as_dict()
            assert repr(twin) == repr(record)
    profile = pickle.loads(pickle.dumps(executed.profile))
    assert (profile.Deviation == executed.profile.Deviation).all()
    assert profile.SectionCount == executed.profile.SectionCount
    press = pickle.loads(pickle.dumps(necksim.Program().press("heterogeneity")))
    assert press.command == "heterogeneity" and press.error is None
    with pytest.raises(AttributeError, match="no field 'nothing'"):
        press.nothing
    with pytest.raises(AttributeError, match="read-only"):
        press.error = "x"


def _sweep(**options):
    return necksim.sweep({"Heterogeneity": [46]}, presses=("heterogeneity",), **options)


@pytest.mark.parametrize("call,error,match", [
    (lambda p: p.set("LoadingRate", "\udcff"), ValueError, "not valid UTF-8"),
    (lambda p: p.set("LoadingRate", "1.\ud800"), ValueError, "lone surrogate '\\\\ud800' at index 2"),
    (lambda p: p.series("Chart1", 2**70), IndexError, "Chart1 has no series 1180591620717411303424"),
    (lambda p: p.series("Chart1", -2**70), IndexError, "Chart1 has no series"),
    (lambda p: p.series("Chart1", 1.0), TypeError, "a series index is an int, not float"),
    (lambda p: p.series("Chart1", "0"), TypeError, "a series index is an int, not str"),
    (lambda p: p.get((0, 2**70)), ValueError, "outside rows 0 to 11"),
    (lambda p: p.get((0, "1")), TypeError, "a board row is an int"),
    (lambda p: p.set((2**70, 1), "1"), ValueError, "outside columns 1 to 4"),
    (lambda p: p.series_count("Chart9"), KeyError, "unknown chart 'Chart9'"),
    (lambda p: necksim.Program("\udcff"), ValueError, "decimal_separator is '.' or ','"),
    (lambda p: _sweep(jobs=2**70), ValueError, "jobs must be at most 2147483647"),
    (lambda p: _sweep(base={"LoadingRate": "\udcff"}), ValueError, "not valid UTF-8"),
    (lambda p: necksim.sweep({"LoadingRate": ["1", "\udcff"]}, presses=("heterogeneity",)),
     ValueError, "not valid UTF-8"),
])
def test_bad_arguments_raise_the_apis_own_errors(call, error, match):
    program = necksim.Program()
    # Unchanged but for the state's "created" time, which may have moved on by a second.
    before = exact_state(program.state_json())
    with pytest.raises(error, match=match) as raised:
        call(program)
    assert "incompatible function arguments" not in str(raised.value)
    assert exact_state(program.state_json()) == before


def _nested(levels):
    return "[" * levels + "]" * levels


@pytest.mark.parametrize("content,match", [
    ('{"format":' + _nested(100000) + '}', "nested deeper than 64 levels"),
    ('{"format": "necksim-run/1", "mode": ' + _nested(70000) + '}', "nested deeper than 64"),
    ('{"format": "necksim-state/1", "decimal_separator": ".", "mode": 4294967296, "board": []}',
     "\"mode\" must be -1, 0, 1 or 2"),
    ('{"format": "necksim-run/1", "mode": ' + "7" * 100000 + '}', r"\(100000 characters\)"),
    ('{"format": "necksim-run/1", "parameters": {"Load\\u0000x": "1"}}',
     r"unknown parameter 'Load\\x00x'"),
])
def test_hostile_files_are_refused_in_one_line(tmp_path, content, match):
    path = tmp_path / "hostile.json"
    path.write_text(content, encoding="utf-8")
    program = necksim.Program()
    with pytest.raises(ValueError, match=match) as raised:
        program.load(path)
    assert "\n" not in str(raised.value) and len(str(raised.value)) < 800


def test_a_file_name_that_is_not_utf8_loads(tmp_path):
    program = necksim.Program()
    program.set("LoadingRate", 2.5)
    name = tmp_path / bytes.decode(b"run-\xff.json", "utf-8", "surrogateescape")
    program.save_run(name)
    fresh = necksim.Program()
    fresh.load(name)
    assert fresh.get("LoadingRate") == "2.5"

