# SPDX-License-Identifier: GPL-3.0-or-later
# Sweeps on a real Dask cluster give the local sweep's table bit for bit, also when a worker is
# lost in the middle (Dask runs its tasks again elsewhere).
import threading

import pandas as pd
import pytest

import necksim
from daskcluster import dask_cluster, kill

GRID = {"Heterogeneity": [20, 46, 70, 90], "LoadingRate": [0.6, 1.1, "2.5", 4.0],
        "RepeatCount": [1, 2, 3]}
# About half a second per point: a slow rate to the cycle limit.
SLOW_BASE = {"LoadingRate": 0.01, "NeckRateLimit": 1000, "ElongationTarget": 100,
             "CycleLimit": 200000}
SLOW_GRID = {"Heterogeneity": [30, 40, 50, 60, 70, 80], "Shift": [20, 40]}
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


def test_a_worker_lost_after_the_first_batch_still_gives_the_full_table(cluster):
    client, workers = cluster
    local = necksim.sweep(SLOW_GRID, base=SLOW_BASE)
    killed = []

    def progress(done, total):
        if not killed:
            kill(workers[0])
            killed.append(done)

    remote = bounded(lambda: necksim.sweep(SLOW_GRID, base=SLOW_BASE, client=client,
                                           batch_size=1, progress=progress))
    assert killed and killed[0] < 12 and workers[0].poll() is not None
    pd.testing.assert_frame_equal(remote, local, check_exact=True)
    assert (remote["LastCycle"] == SLOW_BASE["CycleLimit"]).all()


def test_cluster_sweeps_refuse_jobs_and_bad_batches(cluster):
    client, _ = cluster
    with pytest.raises(ValueError, match="jobs is for local threads"):
        necksim.sweep({"Heterogeneity": [1]}, client=client, jobs=2)
    with pytest.raises(ValueError, match="batch_size"):
        necksim.sweep({"Heterogeneity": [1]}, client=client, batch_size=0)
