# SPDX-License-Identifier: GPL-3.0-or-later
# Sweeps on a real Dask cluster give the local sweep's table bit for bit, also when a worker is
# lost in the middle of a batch (Dask runs it again elsewhere, the sweep counts it once) and
# another joins later; a lost scheduler ends the sweep with an error, never a hang.
import os
import signal
import threading
import time

import numpy as np
import pandas as pd
import pytest

import necksim
from necksim import _cluster
from daskcluster import dask_cluster, kill

GRID = {"Heterogeneity": [20, 46, 70, 90], "LoadingRate": [0.6, 1.1, "2.5", 4.0],
        "RepeatCount": [1, 2, 3]}
# About half a second per point: a slow rate to the cycle limit.
SLOW_BASE = {"LoadingRate": 0.01, "NeckRateLimit": 1000, "ElongationTarget": 100,
             "CycleLimit": 200000}
SLOW_GRID = {"Heterogeneity": [30, 40, 50, 60, 70, 80], "Shift": [20, 40, 60, 80]}
SWEEP_TIMEOUT = 180  # s


@pytest.fixture
def cluster(tmp_path):
    with dask_cluster(tmp_path) as running:
        yield running


def bounded(work):
    """Runs `work` in a thread, failing the test when it does not end in time (the cluster is
    then stopped by its fixture, which ends the thread too)."""
    result = {}

    def target():
        try:
            result["value"] = work()
        except BaseException as error:
            result["error"] = error

    thread = threading.Thread(target=target, daemon=True)
    thread.start()
    thread.join(SWEEP_TIMEOUT)
    assert not thread.is_alive(), "the sweep did not end in time"
    if "error" in result:
        raise result["error"]
    return result["value"]


def test_a_48_point_sweep_on_the_cluster_equals_the_local_sweep(cluster):
    client, _ = cluster
    local = necksim.sweep(GRID, mode="rate", base={"CycleLimit": 3000})
    assert local["point"].nunique() == 48
    batches = []
    remote = bounded(lambda: necksim.sweep(GRID, mode="rate", base={"CycleLimit": 3000},
                                           client=client,
                                           progress=lambda done, total: batches.append(done)))
    pd.testing.assert_frame_equal(remote, local, check_exact=True)
    # In batches (progress comes once a batch): fewer tasks than points.
    assert 1 < len(batches) < 48 and batches[-1] == 48


def wait_for_worker(client, name, timeout=60):
    """Waits until the scheduler knows the worker `name`."""
    deadline = time.monotonic() + timeout
    while name not in client.run_on_scheduler(
            lambda dask_scheduler: [w.name for w in dask_scheduler.workers.values()]):
        assert time.monotonic() < deadline, f"{name} did not join"
        time.sleep(0.1)


def test_a_worker_killed_mid_batch_and_one_joining_later_leave_the_local_table(cluster):
    client, workers = cluster
    local = necksim.sweep(SLOW_GRID, base=SLOW_BASE)
    dones = []
    killed = []

    def progress(done, total):
        dones.append(done)
        if len(dones) == 1:
            # A worker in the middle of a batch, lost with its machine.
            busy = cluster.busy_workers()
            assert busy, "no worker was running a batch"
            kill(busy[0])
            killed.append(busy[0])
        elif len(dones) == 2:
            # A new machine joins; once it is in, the last of the first workers is lost too,
            # so that the new one must finish the study.
            joined = cluster.add_worker()
            wait_for_worker(client, "worker-2")
            survivor = next(w for w in workers[:2] if w not in killed)
            kill(survivor)
            killed.append(survivor)
            assert joined.poll() is None

    remote = bounded(lambda: necksim.sweep(SLOW_GRID, base=SLOW_BASE, client=client,
                                           batch_size=2, progress=progress))
    assert len(killed) == 2 and all(w.poll() is not None for w in killed)
    pd.testing.assert_frame_equal(remote, local, check_exact=True)
    assert remote.to_csv(index=False) == local.to_csv(index=False)
    assert (remote["LastCycle"] == SLOW_BASE["CycleLimit"]).all()
    # Every batch counted once: twelve batches of two points, however often Dask ran them.
    points = len(SLOW_GRID["Heterogeneity"]) * len(SLOW_GRID["Shift"])
    assert dones == list(range(2, points + 1, 2))


@pytest.mark.parametrize("how", ["killed", "stopped"])
def test_a_lost_scheduler_ends_the_sweep_with_a_clear_error(cluster, how, tmp_path):
    client, _ = cluster
    timeout = 3  # s: the scheduler's time to answer, for a stopped one
    ended = []
    results = tmp_path / "study.csv"

    def progress(done, total):
        if done == 2:
            os.killpg(cluster.scheduler.pid,
                      signal.SIGKILL if how == "killed" else signal.SIGSTOP)
            ended.append(time.monotonic())

    with pytest.raises(necksim.SchedulerLost, match=r"the Dask scheduler tcp://127\.0\.0\.1:"
                       r"[0-9]+ (was lost|did not answer within 3 s); [0-9]+ of 24 points were "
                       r"done when the sweep ended"):
        bounded(lambda: necksim.sweep(SLOW_GRID, base=SLOW_BASE, client=client, batch_size=2,
                                      progress=progress, scheduler_timeout=timeout,
                                      results=results))
    # Within the documented bound: the scheduler's timeout and 6 s after the last batch.
    assert ended and time.monotonic() - ended[0] < timeout + 6 + 4
    # The results file keeps the complete rows so far, the local table's first rows.
    necksim.sweep(SLOW_GRID, base=SLOW_BASE, results=tmp_path / "local.csv", progress=False)
    *rows, last = results.read_text().splitlines(keepends=True)
    assert last.startswith("# incomplete: ") and len(rows) > 2
    assert (tmp_path / "local.csv").read_text().startswith("".join(rows))


def test_interleaved_batches_of_a_rate_series_keep_every_row_in_point_order(cluster, tmp_path):
    client, _ = cluster
    # 300 points of one to three repeats (rows) each: windows of eight batches of two pieces,
    # rows of a point together and the points in order however the batches came back.
    grid = {"Heterogeneity": list(range(20, 120)), "RepeatCount": [3, 1, 2]}
    base = {"CycleLimit": 200, "SectionCount": 10}
    local = necksim.sweep(grid, mode="rate", base=base, progress=False)
    remote = bounded(lambda: necksim.sweep(grid, mode="rate", base=base, client=client,
                                           batch_size=32, progress=False))
    assert len(local) == 600
    pd.testing.assert_frame_equal(remote, local, check_exact=True)
    for name, extra in (("local.csv", {}), ("remote.csv", {"client": client, "batch_size": 32})):
        bounded(lambda: necksim.sweep(grid, mode="rate", base=base, results=tmp_path / name,
                                      progress=False, **extra))
    assert (tmp_path / "remote.csv").read_bytes() == (tmp_path / "local.csv").read_bytes()
    # From a later point on (a resumed study's first missing one): those points once each.
    plan = necksim.SweepPlan(grid, base, mode="rate")
    pieces = sorted((batch.first, batch.count) for batch in bounded(
        lambda: list(_cluster.batches_on(plan, client, 32, first=250))))
    assert pieces[0][0] == 250 and all(a + n == b for (a, n), (b, _) in zip(pieces, pieces[1:]))
    assert sum(n for _, n in pieces) == 50


@pytest.mark.parametrize("points, threads, size, tasks", [
    (10**5, 1, 334, 304), (10**5, 4, 334, 304), (10**5, 64, 334, 304),
    (10**6, 4, 500, 2000), (10**4, 4, 34, 296), (48, 2, 6, 8), (12, 2, 2, 6), (1, 1, 1, 1),
])
def test_the_default_batches_make_a_few_hundred_tasks_of_every_point_once(points, threads,
                                                                          size, tasks):
    assert _cluster.default_batch_size(points, threads) == size
    plan = _cluster.batches(points, size)
    assert len(plan) == tasks
    covered = np.zeros(points, dtype=int)
    for _window, pieces in plan:
        assert sum(count for _, count in pieces) <= size
        for first, count in pieces:
            covered[first:first + count] += 1
    assert (covered == 1).all()
    # The windows come in point order, and a batch's pieces spread over its window.
    starts = [min(first for first, _ in pieces) for _, pieces in plan]
    assert [w for w, _ in plan] == sorted(w for w, _ in plan)
    if size >= 2 * _cluster.MIN_BATCH:
        window, pieces = plan[0]
        assert len(pieces) > 1 and pieces[1][0] - pieces[0][0] > pieces[0][1]
    assert starts[0] == 0


def test_a_given_batch_size_is_kept():
    # 1000 points, windows of 800: eight whole batches, then the last 200 points dealt out.
    sizes = [sum(count for _, count in pieces) for _, pieces in _cluster.batches(1000, 100)]
    assert sizes[:8] == [100] * 8 and sum(sizes[8:]) == 200 and max(sizes[8:]) <= 100


def test_cluster_sweeps_refuse_jobs_and_bad_batches(cluster):
    client, _ = cluster
    with pytest.raises(ValueError, match="jobs is for local threads"):
        necksim.sweep({"Heterogeneity": [1]}, client=client, jobs=2)
    with pytest.raises(ValueError, match="batch_size"):
        necksim.sweep({"Heterogeneity": [1]}, client=client, batch_size=0)


def test_a_study_ended_by_a_lost_scheduler_is_finished_by_resume(tmp_path):
    local = tmp_path / "local.csv"
    necksim.sweep(SLOW_GRID, base=SLOW_BASE, results=local, progress=False)
    results = tmp_path / "study.csv"
    (tmp_path / "first").mkdir()
    (tmp_path / "second").mkdir()
    with dask_cluster(tmp_path / "first") as cluster:
        def progress(done, total):
            if done == 6:
                os.killpg(cluster.scheduler.pid, signal.SIGKILL)

        with pytest.raises(necksim.SchedulerLost):
            bounded(lambda: necksim.sweep(SLOW_GRID, base=SLOW_BASE, client=cluster.client,
                                          batch_size=2, progress=progress, results=results))
    assert (tmp_path / "study.csv.partial").exists()
    # A new cluster takes up the partial table and runs only the missing points.
    with dask_cluster(tmp_path / "second") as (client, _):
        summary = bounded(lambda: necksim.sweep(SLOW_GRID, base=SLOW_BASE, client=client,
                                                batch_size=2, results=results, resume=True,
                                                progress=False))
    assert 0 < summary.resumed < 24  # the complete rows of the partial table kept
    assert results.read_bytes() == local.read_bytes()
