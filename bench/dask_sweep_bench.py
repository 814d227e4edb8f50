#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Points per second of necksim.sweep on N local threads against a Dask cluster of N one-thread
workers on the same machine and the same processors, in pairs (their order alternating round by
round), with the median of the pairs' ratios. The target: Dask at least 0.8 × the threads.

    PYTHONPATH=build-release/python /usr/bin/python3 bench/dask_sweep_bench.py [--workers 4]
        [--points 10000] [--rounds 7] [--cpus 0-3]

Both sides run on the processors --cpus names (default: the first N this process may use): this
process and the cluster it starts are pinned to them, so that the threads and the workers get
the same cores. Every round checks that both tables are identical. Per round it prints the load
average before it, each side's wall time, processor time (this process's for the threads, the
workers' for Dask) and points/s.
"""
import argparse
import os
import statistics
import time

import necksim
from daskbench import local_cluster, worker_cpu_seconds

# Default runs (1400 cycles) at 10^4 heterogeneities and section counts: points of different
# lengths, 1 to 3 ms each on this machine.
BASE = {}


def grid(points):
    sections = 100
    return {"Heterogeneity": [round(0.5 * i, 1) for i in range(points // sections)],
            "SectionCount": list(range(10, 10 + sections))}


def cpu_seconds():
    times = os.times()
    return times.user + times.system


def on_threads(study, jobs):
    cpu, wall = cpu_seconds(), time.perf_counter()
    table = necksim.sweep(study, base=BASE, jobs=jobs)
    return time.perf_counter() - wall, cpu_seconds() - cpu, table


def on_dask(study, client):
    cpu, wall = worker_cpu_seconds(client), time.perf_counter()
    table = necksim.sweep(study, base=BASE, client=client)
    return time.perf_counter() - wall, worker_cpu_seconds(client) - cpu, table


def processors(text, count):
    if text is None:
        return sorted(os.sched_getaffinity(0))[:count]
    chosen = set()
    for part in text.split(","):
        low, _, high = part.partition("-")
        chosen.update(range(int(low), int(high or low) + 1))
    return sorted(chosen)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--points", type=int, default=10000, help="a multiple of 100")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--cpus", help="processors to pin to, e.g. 0-3 (default: the first N)")
    arguments = parser.parse_args()
    cpus = processors(arguments.cpus, arguments.workers)
    os.sched_setaffinity(0, cpus)
    study = grid(arguments.points)
    points = len(study["Heterogeneity"]) * len(study["SectionCount"])
    print(f"{points} points, {arguments.workers} threads against {arguments.workers} one-thread "
          f"workers on processors {cpus}; nproc {os.cpu_count()}")
    from dask.distributed import Client

    ratios, rates = [], {"threads": [], "dask": []}
    with local_cluster(arguments.workers) as scheduler_file, \
            Client(scheduler_file=scheduler_file) as client:
        necksim.sweep({"Heterogeneity": [1]}, client=client)  # the workers' first import
        print("round  load  side     wall s  cpu s  points/s")
        for round_ in range(arguments.rounds):
            load = os.getloadavg()[0]
            sides = [("threads", lambda: on_threads(study, arguments.workers)),
                     ("dask", lambda: on_dask(study, client))]
            if round_ % 2:
                sides.reverse()
            tables, rate = {}, {}
            for name, run in sides:
                wall, cpu, tables[name] = run()
                rate[name] = points / wall
                rates[name].append(rate[name])
                print(f"{round_:5}  {load:4.1f}  {name:7}  {wall:6.2f}  {cpu:5.1f}  "
                      f"{rate[name]:8.0f}", flush=True)
            assert tables["dask"].equals(tables["threads"]), "the tables differ"
            ratios.append(rate["dask"] / rate["threads"])
    print(f"median points/s: threads {statistics.median(rates['threads']):.0f}, Dask "
          f"{statistics.median(rates['dask']):.0f}; median of the pairs' ratios Dask/threads "
          f"{statistics.median(ratios):.3f} ({min(ratios):.3f} to {max(ratios):.3f}); target "
          f">= 0.8; load average now {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
