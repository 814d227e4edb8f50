# SPDX-License-Identifier: GPL-3.0-or-later
# A Python study with results=FILE keeps FILE.partial as its rows come: killed with SIGKILL, or
# stopped, it resumes with resume=True from its complete runs, locally or on a Dask cluster, and
# ends with the table of an uninterrupted run byte for byte; the batch interface's --resume takes
# up a Python study's partial table and the other way round; a resume of another study's partial
# table is refused and changes nothing.
import os
import signal
import subprocess
import textwrap
import time

import pandas as pd
import pytest

import necksim
from conftest import signal_child
from necksim import _necksim

# Tens of milliseconds a point, so that a kill lands in the middle of the study.
BASE = {"CycleLimit": 4000, "ElongationTarget": 100}

# (name, study arguments, results ending).
CASES = [
    ("grid", dict(grid={"Heterogeneity": list(range(20, 50)), "SectionCount": [40, 1]}),
     ".csv"),
    ("replicates", dict(design="lhs:12", vary={"Heterogeneity": "uniform(20,80)"},
                        replicates=3, mode="rate"), ".jsonl"),
]
IDS = [case[0] for case in CASES]


def uninterrupted(tmp_path, arguments, ending):
    path = tmp_path / f"whole{ending}"
    necksim.sweep(**arguments, base=BASE, results=path, progress=False)
    return path.read_bytes()


@pytest.mark.parametrize("name,arguments,ending", CASES, ids=IDS)
def test_a_study_killed_with_sigkill_resumes_to_the_whole_table(tmp_path, name, arguments,
                                                                ending):
    path = tmp_path / f"study{ending}"
    path.write_bytes(b"the previous table\n")
    child_code = textwrap.dedent(f"""
        import necksim
        necksim.sweep(**{arguments!r}, base={BASE!r}, jobs=2, results={str(path)!r},
                      progress=lambda done, total: print("point", done, flush=True))
    """)
    signal_child(child_code, ["point 1", "point 2", "point 3"], signal.SIGKILL)
    # FILE keeps its previous contents; the partial table holds the runs so far.
    assert path.read_bytes() == b"the previous table\n"
    assert os.path.getsize(f"{path}.partial") > 0
    plan = necksim.SweepPlan(arguments.get("grid"), BASE, arguments.get("mode"),
                             design=arguments.get("design"), vary=arguments.get("vary"),
                             replicates=arguments.get("replicates"))
    runs = plan.study().runs
    frames = list(necksim.sweep(**arguments, base=BASE, results=path, resume=True, batches=4,
                                progress=False))
    assert path.read_bytes() == uninterrupted(tmp_path, arguments, ending)
    assert not os.path.exists(f"{path}.partial") and not os.path.exists(f"{path}.partial.json")
    # The frames hold the runs run now (one row a run), cut at whole multiples of four points.
    whole = necksim.sweep(**arguments, base=BASE, progress=False)
    kept = runs - sum(len(frame) for frame in frames)
    # At least the three points reported, less the last run read back (its rows may be torn).
    assert 3 * (runs // plan.points) - 1 <= kept < runs
    pd.testing.assert_frame_equal(pd.concat(frames, ignore_index=True),
                                  whole.iloc[kept:].reset_index(drop=True))
    points = [frame["point"].unique().tolist() for frame in frames]
    assert all(p[-1] % 4 == 3 or p[-1] == plan.points - 1 for p in points)


def test_a_stopped_study_resumes_and_another_studys_resume_is_refused(tmp_path):
    path = tmp_path / "study.csv"
    grid = {"Heterogeneity": list(range(20, 44))}
    frames = necksim.sweep(grid, base=BASE, results=path, batches=4, jobs=2, progress=False)
    next(frames)
    frames.close()  # the table with its incomplete line, the partial table kept
    partial = (path.parent / "study.csv.partial").read_bytes()
    table = path.read_bytes()
    assert table.endswith(b" of 24\r\n") and table.startswith(partial)
    for other, match in [(dict(grid=grid, base={**BASE, "CycleLimit": 4001}), "another study"),
                         (dict(grid={"Heterogeneity": list(range(20, 45))}, base=BASE),
                          "another study")]:
        with pytest.raises(ValueError, match=f"cannot resume: .*{match}"):
            necksim.sweep(**other, results=path, resume=True, progress=False)
        assert (path.parent / "study.csv.partial").read_bytes() == partial
        assert path.read_bytes() == table
    with pytest.raises(ValueError, match="resume=True goes with results=FILE"):
        necksim.sweep(grid, base=BASE, resume=True)
    summary = necksim.sweep(grid, base=BASE, results=path, resume=True, progress=False)
    assert 3 <= summary.resumed < 24 and summary.runs == 24
    whole = tmp_path / "whole.csv"
    necksim.sweep(grid, base=BASE, results=whole, progress=False)
    assert path.read_bytes() == whole.read_bytes()
    # Nothing to resume: the whole study.
    assert necksim.sweep(grid, base=BASE, results=whole, resume=True,
                         progress=False).resumed == 0


def partial_of_five_runs(path, arguments):
    """A partial table holding runs 0 .. 4 of the study, as a process that died after writing
    them leaves it; its resume keeps four (the last run read may have lost rows), so that it
    goes on in the middle of point 1's three specimens."""
    plan = necksim.SweepPlan(arguments.get("grid"), BASE, arguments.get("mode"),
                             design=arguments.get("design"), vary=arguments.get("vary"),
                             replicates=arguments.get("replicates"))
    study = plan.study()
    stream = _necksim.StudyStream(study, 0, 5, 1, 5)
    batches = []
    while (batch := stream.next(5)) is not None:
        batches.append(batch)
    table = _necksim.ResultsFile(study, os.fsencode(path))
    for batch in batches:
        table.write(batch)
    del table  # not closed: FILE is not made, the partial table stays


def test_a_resume_in_the_middle_of_a_point_on_a_cluster_gives_the_whole_table(tmp_path):
    from daskcluster import dask_cluster

    name, arguments, ending = CASES[1]
    expected = uninterrupted(tmp_path, arguments, ending)
    whole = necksim.sweep(**arguments, base=BASE, progress=False)
    local, remote = tmp_path / f"local{ending}", tmp_path / f"remote{ending}"
    for path in (local, remote):
        partial_of_five_runs(path, arguments)
    assert necksim.sweep(**arguments, base=BASE, results=local, resume=True,
                         progress=False).resumed == 4
    assert local.read_bytes() == expected
    with dask_cluster(tmp_path) as (client, _):
        frames = list(necksim.sweep(**arguments, base=BASE, results=remote, resume=True,
                                    client=client, batch_size=2, batches=2, progress=False))
    assert remote.read_bytes() == expected
    # The first frame is the rest of point 1 (specimens 2 and 3), then pairs of whole points.
    assert [frame["point"].tolist() for frame in frames[:2]] == [[1, 1], [2, 2, 2, 3, 3, 3]]
    pd.testing.assert_frame_equal(pd.concat(frames, ignore_index=True),
                                  whole.iloc[4:].reset_index(drop=True))


# The same study as the batch interface's options (the grid case).
CROSS_ARGUMENTS = dict(grid={"Heterogeneity": list(range(20, 120)), "SectionCount": [40, 1]})
CROSS_OPTIONS = ["--decimal-separator", ".", "--set", "CycleLimit=4000", "--set",
                 "ElongationTarget=100", "--sweep", "Heterogeneity=20:119:100", "--sweep",
                 "SectionCount=40;1", "--press", "heterogeneity", "--press", "curve", "--press",
                 "execute", "--jobs", "2"]


def test_either_face_resumes_the_others_partial_table(necksim_executable, tmp_path):
    expected = uninterrupted(tmp_path, CROSS_ARGUMENTS, ".csv")
    # Python killed, the batch interface resumes.
    by_python = tmp_path / "python.csv"
    child_code = textwrap.dedent(f"""
        import necksim
        necksim.sweep(**{CROSS_ARGUMENTS!r}, base={BASE!r}, jobs=2, results={str(by_python)!r},
                      progress=lambda done, total: print("point", done, flush=True))
    """)
    signal_child(child_code, ["point 1", "point 2", "point 3"], signal.SIGKILL)
    result = subprocess.run([necksim_executable, *CROSS_OPTIONS, "--results", str(by_python),
                             "--resume"], capture_output=True, text=True, timeout=300)
    assert result.returncode == 1, result.stderr  # the points of SectionCount 1 fail
    assert by_python.read_bytes() == expected
    # The batch interface killed once its partial table holds rows, Python resumes.
    by_batch = tmp_path / "batch.csv"
    partial = tmp_path / "batch.csv.partial"
    batch = subprocess.Popen([necksim_executable, *CROSS_OPTIONS, "--results", str(by_batch)],
                             stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 120  # generous: the first rows come within a second
        while (not partial.exists() or partial.read_bytes().count(b"\r\n") < 4) \
                and time.monotonic() < deadline and batch.poll() is None:
            time.sleep(0.005)
        batch.kill()
    finally:
        batch.wait()
    assert partial.exists() and not by_batch.exists()
    summary = necksim.sweep(**CROSS_ARGUMENTS, base=BASE, results=by_batch, resume=True,
                            progress=False)
    assert summary.resumed >= 2
    assert by_batch.read_bytes() == expected


def test_a_table_that_another_study_writes_is_refused(necksim_executable, tmp_path):
    # The batch interface writes the table; Python's study on the same file is refused at once,
    # fresh or resumed, and the batch run's table is the whole one.
    expected = uninterrupted(tmp_path, CROSS_ARGUMENTS, ".csv")
    table = tmp_path / "shared.csv"
    partial = tmp_path / "shared.csv.partial"
    batch = subprocess.Popen([necksim_executable, *CROSS_OPTIONS, "--results", str(table)],
                             stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 120
        while (not partial.exists() or partial.read_bytes().count(b"\r\n") < 2) \
                and time.monotonic() < deadline and batch.poll() is None:
            time.sleep(0.005)
        for resume in (False, True):
            with pytest.raises(BlockingIOError,
                               match=f"is being written by another study \\(process {batch.pid}\\)"):
                necksim.sweep(**CROSS_ARGUMENTS, base=BASE, results=table, resume=resume,
                              progress=False)
    finally:
        batch.wait(timeout=300)
    assert batch.returncode == 1  # the points of SectionCount 1 fail
    assert table.read_bytes() == expected
