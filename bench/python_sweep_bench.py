#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed-up of necksim.sweep on local threads: a 64-point sweep with one thread and with n
threads (default: every processor this process may use), the median of several rounds each.
The target is a speed-up of at least 0.8·n.

    PYTHONPATH=build-release/python /usr/bin/python3 bench/python_sweep_bench.py [--jobs N]
"""
import argparse
import os
import statistics
import time

import necksim

# 64 points of the default board at different heterogeneities, each a few milliseconds longer
# than the default run so that the points dominate the sweep's own work.
GRID = {"Heterogeneity": list(range(20, 84))}
BASE = {"CycleLimit": 6000, "NeckRateLimit": 1000, "ElongationTarget": 100}


def timed(jobs, rounds):
    times = []
    for _ in range(rounds):
        started = time.perf_counter()
        table = necksim.sweep(GRID, base=BASE, jobs=jobs)
        times.append(time.perf_counter() - started)
    return statistics.median(times), table


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_args()
    one, reference = timed(1, arguments.rounds)
    many, table = timed(arguments.jobs, arguments.rounds)
    assert table.equals(reference), "the tables differ"
    speedup = one / many
    target = 0.8 * arguments.jobs
    print(f"64 points: 1 thread {one * 1000:.1f} ms, {arguments.jobs} threads "
          f"{many * 1000:.1f} ms (medians of {arguments.rounds}); speed-up {speedup:.2f}, "
          f"target {target:.2f}: {'met' if speedup >= target else 'NOT met'}")


if __name__ == "__main__":
    main()
