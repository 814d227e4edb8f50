# SPDX-License-Identifier: GPL-3.0-or-later
# Every example script of docs/examples runs as a user would run it, writes its pictures and
# prints its table; every run of an example ends by the neck (its last line names the stop codes
# of all its runs), since a run that ends at a limit says nothing about the specimen.
import os
import subprocess
import sys
from pathlib import Path

import pytest

from daskcluster import dask_cluster

EXAMPLES = Path(os.environ.get("NECKSIM_SOURCE_DIR", Path(__file__).parents[2])) / "docs" / "examples"
# (script, files it writes, a text its output holds)
CASES = [
    ("rate_series.py", ["rate_series.png", "stress_strain.png"], "m over the series: 0.1"),
    ("measure_board.py", [], "MeasuredE"),
    ("overlay_boards.py", ["overlay.png"], "dR = 120 µm"),
    ("sweep_threads.py", ["sweep.csv", "sweep.png"], "Heterogeneity"),
    ("sweep_dask.py", [], "equal to the local sweep"),
    ("calibrate_rate_table.py", ["calibration.json", "overlay.png"], "misfit"),
]


def run_example(script, out, *arguments):
    result = subprocess.run([sys.executable, str(EXAMPLES / script), str(out), *arguments],
                            cwd=EXAMPLES, capture_output=True, text=True, timeout=240,
                            env={**os.environ, "MPLBACKEND": "Agg"})
    assert result.returncode == 0, result.stderr
    return result.stdout


# The stop codes of a neck running away; a calibration's runs are checked inside the example.
NECK = {"neck_rate", "neck_strain"}


def assert_necked(script, output):
    if script == "calibrate_rate_table.py":
        return
    lines = [line for line in output.splitlines() if line.startswith("stop codes:")]
    assert lines, f"{script} does not print its stop codes"
    codes = set(lines[-1].split(":", 1)[1].split())
    assert codes and codes <= NECK, f"{script} has runs that did not neck: {codes}"


def test_every_example_is_tested():
    assert sorted(p.name for p in EXAMPLES.glob("*.py")) == sorted(case[0] for case in CASES)


@pytest.mark.parametrize("script,files,text", CASES, ids=[case[0] for case in CASES])
def test_example_runs(script, files, text, tmp_path):
    if script == "sweep_dask.py":
        # Its own local cluster of two worker processes.
        out = subprocess.run([sys.executable, str(EXAMPLES / script)], cwd=EXAMPLES,
                             capture_output=True, text=True, timeout=240)
        assert out.returncode == 0, out.stderr
        assert text in out.stdout
        assert_necked(script, out.stdout)
        return
    output = run_example(script, tmp_path)
    assert text in output
    assert_necked(script, output)
    for name in files:
        assert (tmp_path / name).stat().st_size > 1000, name


def test_the_dask_example_on_a_running_cluster(tmp_path):
    with dask_cluster(tmp_path) as (_, _workers):
        result = subprocess.run([sys.executable, str(EXAMPLES / "sweep_dask.py"),
                                 str(tmp_path / "scheduler.json")], cwd=EXAMPLES,
                                capture_output=True, text=True, timeout=240)
    assert result.returncode == 0, result.stderr
    assert "equal to the local sweep" in result.stdout
