#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed-up of necksim.sweep on local threads: a 64-point sweep with one thread and with n
threads (default: every processor this process may use) in turn, the median of several rounds'
ratios. The target is a speed-up of at least 0.8·n.

    PYTHONPATH=build-release/python /usr/bin/python3 bench/python_sweep_bench.py [--jobs N]
        [--rounds R] [--processes]

Beside the speed-up it prints the best speed-up the points' own lengths allow on n cores (each
thread takes the next point when it is free) and what the sweep does outside the points'
presses, measured directly: the plan, the frame and, from the progress calls' times, how long
the threads took after the last point finished. With --processes it also runs the same 64
points in n separate processes (one thread each, every process a share of the points, all
started together): what the machine gives n points at once, free of anything one process shares
between its threads.
"""
import argparse
import heapq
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
necksim.sweep({{"Heterogeneity": [20]}}, base=base, jobs=1, progress=False)  # imports, first use
print("ready", flush=True)
start = float(sys.stdin.readline())
while time.time() < start:
    time.sleep(0.0005)
necksim.sweep({{"Heterogeneity": [int(v) for v in sys.argv[1:]]}}, base=base, jobs=1,
              progress=False)
print(time.time() - start)
"""


def timed(jobs):
    """One sweep on `jobs` threads: (its time, the progress calls' times from its start, the
    table)."""
    finished = []
    started = time.perf_counter()
    table = necksim.sweep(GRID, base=BASE, jobs=jobs,
                          progress=lambda done, total: finished.append(time.perf_counter()))
    ended = time.perf_counter()
    return ended - started, [t - started for t in finished], table


def in_processes(count):
    """The time of the 64 points in `count` processes started together."""
    values = GRID["Heterogeneity"]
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
    return max(float(child.communicate()[0]) for child in children)


def handed_out(durations, jobs):
    """The sweep's time if each of `jobs` threads, as soon as it is free, takes the next point
    in grid order and the points last `durations` (seconds) whatever runs beside them."""
    free = [0.0] * jobs
    for duration in durations:
        heapq.heappush(free, heapq.heappop(free) + duration)
    return max(free)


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
    jobs, rounds = arguments.jobs, arguments.rounds
    # One thread and n threads in turn, so that a change of the machine's speed during the
    # measurement (other work, a shared host) falls on both alike; the speed-up is the median of
    # the rounds' ratios.
    ones, manys, ratios, tails, points = [], [], [], [], []
    for _ in range(rounds):
        one, finished, reference = timed(1)
        many, finished_many, table = timed(jobs)
        assert table.equals(reference), "the tables differ"
        ones.append(one)
        manys.append(many)
        ratios.append(one / many)
        tails.append(many - finished_many[-1])
        points.append([b - a for a, b in zip([0.0] + finished, finished)])
    speedup = statistics.median(ratios)
    target = 0.8 * jobs
    print(f"64 points: 1 thread {statistics.median(ones) * 1000:.1f} ms, {jobs} threads "
          f"{statistics.median(manys) * 1000:.1f} ms (medians of {rounds} rounds, one and {jobs} "
          f"in turn); speed-up {speedup:.2f} (rounds {min(ratios):.2f} to {max(ratios):.2f}), "
          f"target {target:.2f}: {'met' if speedup >= target else 'NOT met'}")

    # The points are not all equally long and 64 is not a multiple of n: even n cores as fast as
    # one alone could not give n.
    durations = [statistics.median(point) for point in zip(*points)]
    bound = sum(durations) / handed_out(durations, jobs)
    print(f"the points' lengths (one thread) {min(durations) * 1000:.1f} to "
          f"{max(durations) * 1000:.1f} ms: handed out in grid order, {jobs} cores as fast as "
          f"one alone would give at most {bound:.2f}")

    plan = _sweep.SweepPlan(GRID, BASE)
    columns = plan.columns()
    data = _sweep.run_points(plan, 0, plan.points, jobs)
    print(f"outside the points: the plan {microseconds(lambda: _sweep.SweepPlan(GRID, BASE)):.0f}"
          f" µs, the frame {microseconds(lambda: _sweep.frame_of(columns, data)):.0f} µs, from "
          f"the last point's end to the table {statistics.median(tails) * 1000:.2f} ms (median); "
          f"the points' threads never take the interpreter lock")

    if arguments.processes:
        alone, together = [], []
        for _ in range(rounds):
            alone.append(in_processes(1))
            together.append(in_processes(jobs))
        machine = statistics.median(a / t for a, t in zip(alone, together))
        print(f"separate processes: 1 process {statistics.median(alone) * 1000:.1f} ms, {jobs} "
              f"processes {statistics.median(together) * 1000:.1f} ms; speed-up {machine:.2f} "
              f"(what the machine gives); the threads reach {100 * speedup / machine:.0f} % of it")

if __name__ == "__main__":
    main()
