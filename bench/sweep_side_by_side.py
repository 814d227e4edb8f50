#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A sweep's whole-process time, two builds side by side: the same sweep run by NEW and OLD in
turn (new, old, new, old, ...), so that load from other processes on a shared machine falls on
both, at one thread and at every processor. Prints each median time and the median of the
pairs' ratios new / old; the target is a ratio of at most 1.05.

    bench/sweep_side_by_side.py NEW_NECKSIM OLD_NECKSIM [--rounds N] [--points P]
        [--python NEW_PYTHON_DIR OLD_PYTHON_DIR]

The sweep is the default board at P heterogeneities (0 to P - 1 µm; default 64 points) at one
thread, and at four loading rates (four times as many points) at every processor, written as a
CSV table to a scratch directory. With --python it also times necksim.sweep of each build's
python/ directory the same way: 64 points of 6000 cycles on one thread and on every processor,
each timing in a fresh interpreter (imports not counted).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

PRESSES = ["--press", "heterogeneity", "--press", "curve", "--press", "execute"]


def sweep_arguments(points, rates, jobs, table):
    rate_axis = ["--sweep", f"LoadingRate=0.8:1.4:{rates}"] if rates > 1 else []
    return (["--jobs", str(jobs), "--sweep", f"Heterogeneity=0:{points - 1}:{points}"] + rate_axis
            + PRESSES + ["--results", table])


def run_once(program, arguments):
    """Wall time in seconds of one whole process."""
    start = time.perf_counter()
    result = subprocess.run([program] + arguments, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{program} {' '.join(arguments)}: exit {result.returncode}")
    return elapsed


PYTHON_SWEEP = """
import sys, time, necksim
grid = {"Heterogeneity": list(range(20, 84))}
base = {"CycleLimit": 6000, "NeckRateLimit": 1000, "ElongationTarget": 100}
necksim.sweep({"Heterogeneity": [20]}, base=base, jobs=1)
start = time.perf_counter()
necksim.sweep(grid, base=base, jobs=int(sys.argv[1]))
print(time.perf_counter() - start)
"""


def python_once(directory, jobs):
    result = subprocess.run(["/usr/bin/python3", "-c", PYTHON_SWEEP, str(jobs)],
                            env=dict(os.environ, PYTHONPATH=directory), capture_output=True,
                            text=True, check=True)
    return float(result.stdout)


def python_side_by_side(new, old, jobs, rounds):
    times = {new: [], old: []}
    ratios = []
    for _ in range(rounds):
        pair = {directory: python_once(directory, jobs) for directory in (new, old)}
        for directory, elapsed in pair.items():
            times[directory].append(elapsed)
        ratios.append(pair[new] / pair[old])
    return statistics.median(times[new]), statistics.median(times[old]), statistics.median(ratios)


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
    parser.add_argument("--python", nargs=2, metavar=("NEW_DIR", "OLD_DIR"))
    options = parser.parse_args()
    processors = len(os.sched_getaffinity(0))
    print(f"load average before: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    worst = 0.0
    with tempfile.TemporaryDirectory(prefix="necksim-sweep-bench-") as scratch:
        table = os.path.join(scratch, "table.csv")
        for jobs, rates in ((1, 1), (processors, 4)):
            points = options.points * rates
            new, old, ratio = side_by_side(os.path.abspath(options.new),
                                           os.path.abspath(options.old),
                                           sweep_arguments(options.points, rates, jobs, table),
                                           options.rounds)
            worst = max(worst, ratio)
            print(f"--jobs {jobs:3d}, {points:4d} points: new {new * 1000:8.1f} ms, "
                  f"old {old * 1000:8.1f} ms, median ratio new/old {ratio:.3f}")
    if options.python:
        new_dir, old_dir = (os.path.abspath(d) for d in options.python)
        for jobs in (1, processors):
            new, old, ratio = python_side_by_side(new_dir, old_dir, jobs, options.rounds)
            worst = max(worst, ratio)
            print(f"necksim.sweep, jobs={jobs:3d}, 64 points: new {new * 1000:8.1f} ms, "
                  f"old {old * 1000:8.1f} ms, median ratio new/old {ratio:.3f}")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    print(f"worst ratio {worst:.3f} (target <= 1.05)")


if __name__ == "__main__":
    main()
