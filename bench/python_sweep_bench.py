#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed-up of necksim.sweep on local threads: a 64-point sweep with one thread and with n
threads (default: every processor this process may use), the median of several rounds each.
The target is a speed-up of at least 0.8·n.

    PYTHONPATH=build-release/python /usr/bin/python3 bench/python_sweep_bench.py [--jobs N]
        [--rounds R] [--processes]

Beside the speed-up it prints what the sweep does outside the points' presses, measured directly:
the plan, the frame and, from the progress calls' times, how long the threads took after the
last point finished. With --processes it also runs the same 64 points in n separate processes
(one thread each, every process a share of the points, all started together): what the machine
gives n points at once, free of anything one process shares between its threads.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

import necksim
from necksim import _sweep

# 64 points of the default board at different heterogeneities, each a few milliseconds longer
# than the default run so that the points dominate the sweep's own work.
GRID = {"Heterogeneity": list(range(20, 84))}
BASE = {"CycleLimit": 6000, "NeckRateLimit": 1000, "ElongationTarget": 100}

# One process's share of the points: says it is ready once imported, waits for the common start
# (a time.time() value), runs its points on one thread and prints how long after the start it
# ended.
CHILD = """
import sys, time, necksim
base = {base!r}
necksim.sweep({{"Heterogeneity": [20]}}, base=base, jobs=1)  # imports and first-use costs
print("ready", flush=True)
start = float(sys.stdin.readline())
while time.time() < start:
    time.sleep(0.0005)
necksim.sweep({{"Heterogeneity": [int(v) for v in sys.argv[1:]]}}, base=base, jobs=1)
print(time.time() - start)
"""


def timed(jobs, rounds):
    times, tails = [], []
    for _ in range(rounds):
        finished = []
        started = time.perf_counter()
        table = necksim.sweep(GRID, base=BASE, jobs=jobs,
                              progress=lambda done, total: finished.append(time.perf_counter()))
        ended = time.perf_counter()
        times.append(ended - started)
        tails.append(ended - finished[-1])
    return statistics.median(times), statistics.median(tails), table


def in_processes(count, rounds):
    """The median time of the 64 points in `count` processes started together."""
    values = GRID["Heterogeneity"]
    times = []
    for _ in range(rounds):
        children = [subprocess.Popen([sys.executable, "-c", CHILD.format(base=BASE)] +
                                     [str(v) for v in values[k::count]],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                    for k in range(count)]
        for child in children:
            assert child.stdout.readline().strip() == "ready"
        start = time.time() + 0.05
        for child in children:
            child.stdin.write(f"{start!r}\n")
            child.stdin.flush()
        times.append(max(float(child.communicate()[0]) for child in children))
    return statistics.median(times)


def microseconds(work, repeats=20):
    spans = []
    for _ in range(repeats):
        started = time.perf_counter_ns()
        work()
        spans.append(time.perf_counter_ns() - started)
    return statistics.median(spans) / 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--processes", action="store_true",
                        help="also time the points in separate processes")
    arguments = parser.parse_args()
    one, _, reference = timed(1, arguments.rounds)
    many, tail, table = timed(arguments.jobs, arguments.rounds)
    assert table.equals(reference), "the tables differ"
    speedup = one / many
    target = 0.8 * arguments.jobs
    print(f"64 points: 1 thread {one * 1000:.1f} ms, {arguments.jobs} threads "
          f"{many * 1000:.1f} ms (medians of {arguments.rounds}); speed-up {speedup:.2f}, "
          f"target {target:.2f}: {'met' if speedup >= target else 'NOT met'}")

    plan = _sweep.SweepPlan(GRID, BASE)
    columns = plan.columns()
    data = _sweep.run_points(plan, 0, plan.points, arguments.jobs)
    print(f"outside the points: the plan {microseconds(lambda: _sweep.SweepPlan(GRID, BASE)):.0f}"
          f" µs, the frame {microseconds(lambda: _sweep.frame_of(columns, data)):.0f} µs, from "
          f"the last point's end to the table {tail * 1000:.2f} ms (median); the points' threads "
          f"never take the interpreter lock")

    if arguments.processes:
        alone = in_processes(1, arguments.rounds)
        together = in_processes(arguments.jobs, arguments.rounds)
        machine = alone / together
        print(f"separate processes: 1 process {alone * 1000:.1f} ms, {arguments.jobs} processes "
              f"{together * 1000:.1f} ms; speed-up {machine:.2f} (what the machine gives); the "
              f"threads reach {100 * speedup / machine:.0f} % of it")


if __name__ == "__main__":
    main()
