# SPDX-License-Identifier: GPL-3.0-or-later
"""The same sweep on a Dask cluster. With a scheduler file (the first argument, as written by
`dask-scheduler --scheduler-file F`) it uses that cluster; without one it starts a small local
cluster of two worker processes on 127.0.0.1. The table is the local threads' table bit for bit.
"""
import sys

import pandas as pd
from dask.distributed import Client, LocalCluster

import necksim
from sweep_threads import BASE, GRID

if __name__ == "__main__":
    if len(sys.argv) > 1:
        client, cluster = Client(scheduler_file=sys.argv[1]), None
    else:
        cluster = LocalCluster(n_workers=2, threads_per_worker=1, host="127.0.0.1",
                               dashboard_address=None, processes=True)
        client = Client(cluster)
    try:
        table = necksim.sweep(GRID, base=BASE, client=client)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    pd.testing.assert_frame_equal(table, necksim.sweep(GRID, base=BASE), check_exact=True)
    print(f"{len(table)} rows from the cluster, equal to the local sweep")
    print(table.pivot(index="Heterogeneity", columns="LoadingRate", values="Elongation"))
    print("stop codes:", " ".join(sorted(set(table["StopCode"]))))
