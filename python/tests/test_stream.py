# SPDX-License-Identifier: GPL-3.0-or-later
# A study streamed from Python: results= writes the batch interface's table byte for byte and its
# sidecar, batches= hands the table on as data frames of consecutive points, row batches keep
# every value through pickling, and a bad file or a stopped study leaves what the batch interface
# leaves.
import json
import os
import pickle
import signal
import subprocess
import sys
import textwrap

import pandas as pd
import pytest

import necksim
from conftest import signal_child
from necksim import _necksim

# The limits out of the way for some points, so that the table holds neck runaways, cycle limits
# and an error (a SectionCount of 1 fails the heterogeneity press).
BASE = {"CycleLimit": 3000}
BASE_OPTIONS = ["--set", "CycleLimit=3000"]

# (name, sweep arguments, the batch interface's options for the same study, results ending).
CASES = [
    ("grid_rate", dict(grid={"Heterogeneity": ["20", "80"], "SectionCount": ["40", "1"],
                             "RepeatCount": ["1", "2"]}, mode="rate"),
     ["--mode", "rate", "--sweep", "Heterogeneity=20;80", "--sweep", "SectionCount=40;1",
      "--sweep", "RepeatCount=1;2"], ".csv"),
    ("lhs_replicates", dict(design="lhs:5", vary={"Heterogeneity": "uniform(20,80)"}, seed=7,
                            replicates=3),
     ["--design", "lhs:5", "--vary", "Heterogeneity=uniform(20,80)", "--seed", "7",
      "--replicates", "3"], ".jsonl"),
    ("grid_and_sobol", dict(grid={"LoadingRate": ["0.5", "2"]}, design="sobol:4",
                            vary={"Amax": "loguniform(1000,5000)"}, mode="mea"),
     ["--mode", "mea", "--sweep", "LoadingRate=0.5;2", "--design", "sobol:4", "--vary",
      "Amax=loguniform(1000,5000)"], ".csv"),
]
PRESS_OPTIONS = ["--press", "heterogeneity", "--press", "curve", "--press", "execute"]
IDS = [case[0] for case in CASES]


def batch_table(necksim_executable, path, options):
    result = subprocess.run([necksim_executable, "--decimal-separator", ".", *BASE_OPTIONS,
                             *options, *PRESS_OPTIONS, "--results", str(path), "--jobs", "2"],
                            capture_output=True, text=True, timeout=300)
    assert result.returncode in (0, 1), result.stderr
    return path.read_bytes()


def sidecar(path):
    """The sidecar of a table without what tells when and by which call it was made."""
    metadata = json.loads((path.parent / (path.name + "-metadata.json")).read_text())
    metadata.pop("dc:created")
    metadata.pop("necksim:command_line")
    return metadata


@pytest.mark.parametrize("name,arguments,options,ending", CASES, ids=IDS)
def test_a_results_file_is_the_batch_interfaces_table(necksim_executable, tmp_path, name,
                                                      arguments, options, ending):
    expected = batch_table(necksim_executable, tmp_path / f"batch{ending}", options)
    ours = tmp_path / f"python{ending}"
    summary = necksim.sweep(**arguments, base=BASE, jobs=3, results=ours, progress=False)
    assert ours.read_bytes() == expected
    assert sidecar(ours) | {"url": None} == sidecar(tmp_path / f"batch{ending}") | {"url": None}
    plan = necksim.SweepPlan(arguments.get("grid"), BASE, arguments.get("mode"),
                             design=arguments.get("design"), vary=arguments.get("vary"),
                             seed=arguments.get("seed", 0),
                             replicates=arguments.get("replicates"))
    runs = plan.points * arguments.get("replicates", 1)
    assert summary == necksim.StudyFile(str(ours), str(ours) + "-metadata.json", plan.points,
                                        runs, summary.failed, 0, plan.sweep_id)
    assert not os.path.exists(f"{ours}.partial") and not os.path.exists(f"{ours}.partial.json")
    assert (summary.failed > 0) == (name == "grid_rate")
    # The call that wrote the table, as Python text, where the batch interface has its options.
    call, = json.loads((tmp_path / f"python{ending}-metadata.json").read_text())[
        "necksim:command_line"]
    assert call.startswith("necksim.sweep(") and f"results={ours!r}" in call


@pytest.mark.parametrize("name,arguments,options,ending", CASES, ids=IDS)
def test_row_batches_are_the_table_cut_into_consecutive_points(tmp_path, name, arguments,
                                                               options, ending):
    whole = necksim.sweep(**arguments, base=BASE, progress=False)
    path = tmp_path / f"study{ending}"
    frames = list(necksim.sweep(**arguments, base=BASE, batches=3, results=path,
                                progress=False))
    points = [list(frame["point"].unique()) for frame in frames]
    total = whole["point"].nunique()
    assert points == [list(range(start, min(start + 3, total))) for start in range(0, total, 3)]
    pd.testing.assert_frame_equal(pd.concat(frames, ignore_index=True), whole)
    assert all(frame.attrs["units"] == whole.attrs["units"] for frame in frames)
    reference = tmp_path / f"reference{ending}"
    necksim.sweep(**arguments, base=BASE, results=reference, progress=False)
    assert path.read_bytes() == reference.read_bytes()


def test_row_batches_keep_every_value_through_pickling():
    study = necksim.SweepPlan({"Heterogeneity": [20, 80], "SectionCount": [40, 1]},
                              BASE, "mea").study()
    batch = study.run_batch(0, study.points, 2)
    copy = pickle.loads(pickle.dumps(batch))
    assert (copy.first, copy.count, copy.failed, copy.rows) == (0, 4, 2, batch.rows)
    replicated = necksim.SweepPlan({"Heterogeneity": [20, 80]}, BASE, replicates=3).study()
    runs = replicated.run_batch(1, 1, 2)
    assert (runs.first, runs.count, replicated.runs) == (3, 3, 6)
    assert copy.__getstate__() == batch.__getstate__()
    state = batch.__getstate__()
    for damaged in (state[:-1], state + b"\0", b"x" + state[1:], state[:40]):
        with pytest.raises(ValueError, match="not the state of a row batch"):
            _necksim.RowBatch.__new__(_necksim.RowBatch).__setstate__(damaged)


def test_a_loop_that_stops_early_leaves_the_incomplete_table(tmp_path):
    path = tmp_path / "study.csv"
    grid = {"Heterogeneity": list(range(20, 60))}
    frames = necksim.sweep(grid, base=BASE, batches=5, results=path, jobs=2, progress=False)
    first = next(frames)
    frames.close()
    lines = path.read_bytes().split(b"\r\n")
    written = len(lines) - 3  # the header, the incomplete line and the empty end
    assert lines[-2] == f"# incomplete: {written} of 40".encode()
    assert 5 <= written < 40
    assert [int(line.split(b",")[0]) for line in lines[1:-2]] == list(range(written))
    assert list(first["point"]) == [0, 1, 2, 3, 4]
    assert (tmp_path / "study.csv-metadata.json").exists()


@pytest.mark.parametrize("results,error,match", [
    ("study.txt", ValueError, "a .csv or .jsonl file"),
    ("missing/study.csv", FileNotFoundError, "missing"),
    ("full.csv", OSError, "No space left"),  # /dev/full: every write fails
])
def test_a_file_that_cannot_be_written_raises_and_keeps_nothing(tmp_path, results, error,
                                                                match):
    os.symlink("/dev/full", tmp_path / "full.csv")
    with pytest.raises(error, match=match):
        necksim.sweep({"Heterogeneity": [20, 46]}, base=BASE, results=tmp_path / results,
                      progress=False)
    assert sorted(os.listdir(tmp_path)) == ["full.csv"]


@pytest.mark.parametrize("kwargs,error,match", [
    (dict(batches=0), ValueError, "batches is a number of points"),
    (dict(batches=True), ValueError, "batches is a number of points"),
    (dict(progress="yes"), TypeError, "progress is None, True, False or a callable"),
])
def test_bad_stream_arguments_are_refused(kwargs, error, match):
    with pytest.raises(error, match=match):
        necksim.sweep({"Heterogeneity": [20]}, **kwargs)


# A slow point: minutes unless stopped.
SLOW = {"LoadingRate": 0.001, "NeckRateLimit": 1000, "ElongationTarget": 100}


def test_ctrl_c_leaves_the_rows_so_far_and_the_incomplete_line(tmp_path):
    path = tmp_path / "study.jsonl"
    child_code = textwrap.dedent(f"""
        import necksim
        try:
            necksim.sweep({{"CycleLimit": [100, 100] + [20_000_000] * 6}}, base={SLOW!r},
                          jobs=2, results={str(path)!r},
                          progress=lambda done, total: print("point", done, flush=True))
        except KeyboardInterrupt:
            print("KeyboardInterrupt")
    """)
    out = signal_child(child_code, ["point 1", "point 2"], signal.SIGINT)
    assert out.split() == ["KeyboardInterrupt"]
    rows = [json.loads(line) for line in path.read_text().splitlines()]
    assert [row.get("point") for row in rows[:-1]] == [0, 1]
    assert rows[-1] == {"incomplete": True, "done": 2, "total": 8}


def run_on_a_terminal(code):
    """What a child running `code` writes to its standard error, a pseudo-terminal."""
    import pty

    leader, follower = pty.openpty()
    child = subprocess.Popen([sys.executable, "-c", code], stderr=follower,
                             stdout=subprocess.DEVNULL, start_new_session=True)
    os.close(follower)
    output = b""
    try:
        while True:
            try:
                chunk = os.read(leader, 4096)
            except OSError:  # EIO: the child closed the terminal
                break
            if not chunk:
                break
            output += chunk
        assert child.wait(timeout=120) == 0
    finally:
        os.close(leader)
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    return output.decode()


@pytest.mark.parametrize("progress,shown", [(None, True), (False, False)])
def test_the_progress_bar_shows_on_a_terminal(progress, shown):
    # Four points, one of which fails (SectionCount 1).
    output = run_on_a_terminal(textwrap.dedent(f"""
        import necksim
        necksim.sweep({{"SectionCount": [40, 1, 40, 40]}}, base={BASE!r}, jobs=2,
                      progress={progress!r})
    """))
    final = output.replace("\r", "\n").strip().splitlines()[-1] if output.strip() else ""
    if shown:
        assert final.startswith("sweep: 100%"), output
        assert "4/4 [" in final and " points/s, 1 failed]" in final, output
    else:
        assert output == ""


def test_the_progress_bar_is_tqdm_auto_and_quiet_off_a_terminal(monkeypatch, capfd):
    import tqdm.auto

    made = []
    real = tqdm.auto.tqdm

    def recording(*args, **kwargs):
        made.append(kwargs)
        return real(*args, **kwargs)

    monkeypatch.setattr(tqdm.auto, "tqdm", recording)
    necksim.sweep({"Heterogeneity": [20, 46]}, base=BASE)
    assert capfd.readouterr().err == ""
    necksim.sweep({"Heterogeneity": [20, 46]}, base=BASE, progress=True)
    assert [(kwargs["total"], kwargs["disable"]) for kwargs in made] == [(2, None), (2, False)]
    # The last refresh and the close may both draw the finished bar, as the machine's pace has it.
    err = capfd.readouterr().err
    assert "sweep: 100%" in err and "2/2" in err


def test_a_cluster_study_writes_the_local_table(tmp_path):
    from daskcluster import dask_cluster

    grid = {"Heterogeneity": [20, 46, 80], "SectionCount": [40, 1], "RepeatCount": [1, 2]}
    local = tmp_path / "local.csv"
    necksim.sweep(grid, base=BASE, mode="rate", results=local, progress=False)
    with dask_cluster(tmp_path) as (client, _):
        remote = tmp_path / "remote.csv"
        necksim.sweep(grid, base=BASE, mode="rate", results=remote, client=client,
                      batch_size=2, progress=False)
        frames = list(necksim.sweep(grid, base=BASE, mode="rate", client=client, batch_size=2,
                                    batches=5, progress=False))
    assert remote.read_bytes() == local.read_bytes()
    pd.testing.assert_frame_equal(pd.concat(frames, ignore_index=True),
                                  necksim.sweep(grid, base=BASE, mode="rate", progress=False))
