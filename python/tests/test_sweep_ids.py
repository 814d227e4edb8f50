# SPDX-License-Identifier: GPL-3.0-or-later
# The batch interface and the Python package describe a sweep through one study engine: for each
# sweep of a table, given once as batch options and once to necksim.SweepPlan, the SweepId and
# every point's swept texts agree. A Program's id counts a loaded file by its content, as the
# batch interface does.
import csv
import json
import os
import subprocess

import pytest

import necksim

PRESSES = ("heterogeneity", "curve", "execute")

# (name, grid as Python values, the --sweep options, base, mode, presses, separator). The
# batch options' values are the texts the Python values are typed as.
SWEEPS = [
    ("one_axis", {"Heterogeneity": [20, 46]}, ["Heterogeneity=20;46"], {}, None, PRESSES, "."),
    ("three_axes_last_fastest",
     {"Heterogeneity": [0, 30], "LoadingRate": [0.5, 1.0, 1.5], "Amax": ["3000", "6000"]},
     ["Heterogeneity=0;30", "LoadingRate=0.5;1;1.5", "Amax=3000;6000"], {}, "rate", PRESSES,
     "."),
    ("base_and_mode", {"LoadingRate": [0.7, 1.3]}, ["LoadingRate=0.7;1.3"],
     {"RepeatCount": 2, "CycleLimit": 900}, "rate", PRESSES, "."),
    ("comma_separator", {"LoadingRate": [0.5, 2.25]}, ["LoadingRate=0,5;2,25"],
     {"Amin": 0.05}, "mea", PRESSES, ","),
    ("execute_only", {"CycleLimit": [300, 600]}, ["CycleLimit=300;600"], {}, None,
     ("execute",), "."),
    ("profile_alias", {"Heterogeneity": [10]}, ["Heterogeneity=10"], {}, "none",
     ("profile", "curve", "execute"), "."),
]


def batch_options(sweeps, base, mode, presses, separator):
    arguments = ["--decimal-separator", separator]
    for name, value in base.items():
        text = necksim.typed_text(value, necksim.cell_address(name), separator)
        arguments += ["--set", f"{name}={text}"]
    if mode is not None:
        arguments += ["--mode", mode]
    for sweep in sweeps:
        arguments += ["--sweep", sweep]
    for command in presses:
        arguments += ["--press", command]
    return arguments


@pytest.mark.parametrize("case", SWEEPS, ids=[case[0] for case in SWEEPS])
def test_batch_and_python_agree_on_the_sweep_id_and_points(necksim_executable, tmp_path, case):
    _, grid, sweeps, base, mode, presses, separator = case
    table = tmp_path / "table.csv"
    result = subprocess.run(
        [necksim_executable, *batch_options(sweeps, base, mode, presses, separator),
         "--results", str(table), "--jobs", "2"],
        capture_output=True, text=True, timeout=120, env={**os.environ, "LC_ALL": "C.UTF-8"})
    assert result.returncode in (0, 1), result.stderr
    with open(table, newline="", encoding="utf-8") as stream:
        rows = list(csv.DictReader(stream))

    plan = necksim.SweepPlan(grid, base, mode, presses, separator)
    study = plan.study()
    assert {row["SweepId"] for row in rows} == {plan.sweep_id}
    assert {int(row["SweepPoints"]) for row in rows} == {plan.points}
    points = {int(row["point"]): [(name, row[name]) for name in plan.names] for row in rows}
    assert sorted(points) == list(range(plan.points))
    for point, values in points.items():
        assert study.point_values(point) == values


def test_a_programs_id_counts_a_loaded_file_by_what_it_holds(tmp_path):
    def program_id(path, content):
        path.write_text(json.dumps({"format": "necksim-run/1", "parameters": content}))
        program = necksim.Program()
        program.load(path)
        program.press("execute")
        return program.results()["SweepId"].iloc[0]

    first = program_id(tmp_path / "a.json", {"CycleLimit": "500"})
    assert program_id(tmp_path / "b.json", {"CycleLimit": "500"}) == first
    assert program_id(tmp_path / "a.json", {"CycleLimit": "501"}) != first


def test_the_package_takes_its_constants_from_the_compiled_module():
    from necksim import _necksim, _program
    assert dict(_necksim.commands()) == {"heterogeneity": 0, "profile": 0, "curve": 1,
                                         "execute": 2} == _program._COMMANDS
    assert necksim.CHARTS == ("Chart1", "Chart2", "Chart3", "Chart4")
    assert (_program.BOARD_COLUMNS, _program.BOARD_ROWS) == (5, 12)
    assert necksim.MAX_POINTS == 10_000_000
    # The grid's limit is the module's: one point more is refused by the compiled grid.
    with pytest.raises(ValueError, match="more than 10000000 points"):
        necksim.SweepPlan({"Heterogeneity": list(range(10_000)), "Amax": list(range(1001))})
    assert necksim.nearest_name("amx", ["Amin", "Amax"]) == "Amax"
