#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A sweep's whole-process time, two builds side by side: the same sweep run by NEW and OLD in
turn (new, old, new, old, ...), so that load from other processes on a shared machine falls on
both, at one thread and at every processor. Prints each median time and the median of the
pairs' ratios new / old; the target is a ratio of at most 1.05.

    bench/sweep_side_by_side.py NEW_NECKSIM OLD_NECKSIM [--rounds N] [--points P]

The sweep is the default board at P heterogeneities (default 64 points at one thread, four
times as many at every processor), written as a CSV table to a scratch directory.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

PRESSES = ["--press", "heterogeneity", "--press", "curve", "--press", "execute"]


def sweep_arguments(points, jobs, table):
    return (["--jobs", str(jobs), "--sweep", f"Heterogeneity=0:80:{points}"] + PRESSES
            + ["--results", table])


def run_once(program, arguments):
    """Wall time in seconds of one whole process."""
    start = time.perf_counter()
    result = subprocess.run([program] + arguments, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{program} {' '.join(arguments)}: exit {result.returncode}")
    return elapsed


def side_by_side(new, old, arguments, rounds):
    times = {new: [], old: []}
    ratios = []
    for _ in range(rounds):
        pair = {}
        for program in (new, old):
            pair[program] = run_once(program, arguments)
            times[program].append(pair[program])
        ratios.append(pair[new] / pair[old])
    return statistics.median(times[new]), statistics.median(times[old]), statistics.median(ratios)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("new")
    parser.add_argument("old")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--points", type=int, default=64)
    options = parser.parse_args()
    processors = len(os.sched_getaffinity(0))
    print(f"load average before: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    worst = 0.0
    with tempfile.TemporaryDirectory(prefix="necksim-sweep-bench-") as scratch:
        table = os.path.join(scratch, "table.csv")
        for jobs, points in ((1, options.points), (processors, 4 * options.points)):
            new, old, ratio = side_by_side(os.path.abspath(options.new),
                                           os.path.abspath(options.old),
                                           sweep_arguments(points, jobs, table), options.rounds)
            worst = max(worst, ratio)
            print(f"--jobs {jobs:3d}, {points:4d} points: new {new * 1000:8.1f} ms, "
                  f"old {old * 1000:8.1f} ms, median ratio new/old {ratio:.3f}")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    print(f"worst ratio {worst:.3f} (target <= 1.05)")


if __name__ == "__main__":
    main()
