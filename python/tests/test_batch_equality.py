# SPDX-License-Identifier: GPL-3.0-or-later
# A Program driven from Python gives the batch interface's state for the same options, to the
# last bit: every mode, errors of every command, repeats, both separators, values typed from
# Python numbers.
import json

import pytest

import necksim
from conftest import exact_state

HET, CURVE, EXE = ("press", "heterogeneity"), ("press", "curve"), ("press", "execute")
FULL = [HET, CURVE, EXE]

# (name, decimal separator, actions). A set action is ("set", cell, Python value, the text the
# batch option types); the Python value is typed by the module, the text by hand.
CASES = [
    ("defaults", ".", FULL),
    ("single_run_python_numbers", ".",
     [("set", "Heterogeneity", 60, "60"), ("set", "LoadingRate", 2.5, "2.5"),
      ("set", "CycleLimit", 3000.0, "3000"), *FULL]),
    ("rate_series", ".",
     [("mode", "rate"), ("set", "RepeatCount", 3, "3"), ("set", "RateMultiplier", 0.5, "0.5"),
      *FULL]),
    ("temperature_series", ".",
     [("mode", "temperature"), ("set", (1, 5), "2", "2"), ("set", "TemperatureStep", 15, "15"),
      *FULL]),
    ("measure", ".", [("mode", "mea"), *FULL]),
    ("measure_comma", ",",
     [("mode", "mea"), ("set", "MeasureStep", 0.02, "0,02"), *FULL]),
    ("rate_series_comma_text", ",",
     [("mode", "rate"), ("set", "LoadingRate", "1,7", "1,7"), ("set", "RepeatCount", 2, "2"),
      *FULL]),
    ("repeated_presses", ".", [HET, HET, CURVE, EXE, EXE, ("mode", "rate"), HET, EXE]),
    ("small_float_shortest_text", ".",
     [("set", "Krut", 1e-05, "1e-05"), ("set", "Amin", 0.1 + 0.2, "0.30000000000000004"),
      *FULL]),
    ("section_count_one_fails", ".", [("set", "SectionCount", 1, "1"), *FULL]),
    ("section_count_refused", ".", [("set", "SectionCount", 500, "500"), *FULL]),
    ("epsmax_refused", ".", [("set", "epsmax", 3000, "3000"), *FULL]),
    ("unreadable_loading_rate", ".", [("set", "LoadingRate", "fast", "fast"), *FULL]),
    ("integer_cell_with_fraction", ".", [("set", "CycleLimit", 2.5, "2.5"), *FULL]),
    ("execute_without_profile", ".", [CURVE, EXE]),
    ("caption_cell", ".", [("set", (2, 0), "title", "title"), *FULL]),
    ("mode_back_to_none", ".", [("mode", "mea"), ("mode", "none"), *FULL]),
    # A run file written with the other separator, loaded between other options.
    ("load_run_file", ".",
     [("set", "Heterogeneity", 70, "70"),
      ("load", {"format": "necksim-run/1", "decimal_separator": ",", "mode": "rate",
                "parameters": {"LoadingRate": "0,8", "RepeatCount": "2"}}),
      ("set", "CycleLimit", 2000, "2000"), *FULL]),
    ("load_run_file_comma_program", ",",
     [("load", {"format": "necksim-run/1", "mode": "mea",
                "parameters": {"MeasureStep": "0.04"}}), *FULL]),
]


def write_run_files(actions, directory):
    """The actions with each load's content replaced by the path of a file holding it."""
    written = []
    for i, action in enumerate(actions):
        if action[0] == "load":
            path = directory / f"run-{i}.json"
            path.write_text(json.dumps(action[1]), encoding="utf-8")
            action = ("load", str(path))
        written.append(action)
    return written


def batch_arguments(separator, actions):
    arguments = ["--decimal-separator", separator]
    for action in actions:
        if action[0] == "load":
            arguments += ["--load", action[1]]
        elif action[0] == "set":
            column, row = necksim.cell_address(action[1])
            arguments += ["--set", f"{column},{row}={action[3]}"]
        elif action[0] == "mode":
            arguments += ["--mode", action[1]]
        else:
            arguments += ["--press", action[1]]
    return arguments


@pytest.mark.parametrize("separator,actions", [case[1:] for case in CASES],
                         ids=[case[0] for case in CASES])
def test_program_state_equals_batch_state(batch_state, separator, actions, tmp_path):
    actions = write_run_files(actions, tmp_path)
    expected, status = batch_state(batch_arguments(separator, actions))

    program = necksim.Program(decimal_separator=separator)
    errors = []
    for action in actions:
        if action[0] == "load":
            program.load(action[1])
        elif action[0] == "set":
            program.set(action[1], action[2])
        elif action[0] == "mode":
            program.mode = action[1]
        else:
            errors.append(program.press(action[1]).error)

    assert exact_state(program.state_json()) == exact_state(expected)
    assert status == (1 if any(errors) else 0)
    # The records press() returned are the state's presses.
    assert [press.as_dict() for press in program.presses] == program.state()["presses"]

