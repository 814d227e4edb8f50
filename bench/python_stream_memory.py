#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Peak memory of a Python study streamed to a results file, against its number of points: the
same cheap board (CycleLimit 10: a few hundred microseconds a point, each ending at its cycle
limit) on grids of 10^4, 10^5 and 10^6 points, each study in a fresh interpreter whose maximum
resident set size is read from the kernel (wait4) when it ends. The goal: a peak that does not
grow with the points (the reorder buffers bound it), under 100 MB at 10^6.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_stream_memory.py [--jobs N]
        [--points 10000 100000 1000000] [--ways file batches table]

Ways: "file" is sweep(..., results=FILE), which returns a StudyFile; "batches" iterates over
sweep(..., results=FILE, batches=1000), touching each data frame; "table" is the one DataFrame
of sweep(...) (no file), whose memory grows with the points, for comparison (only up to 10^5
points unless asked for). "import" is the interpreter with necksim and pandas imported and a
1-point sweep run: what every way starts from. Each line: the way, the points, the rows
written, the wall time, points/s and the peak resident set size.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

# The study of one child: sys.argv = [way, points, jobs, path].
CHILD = """
import sys
import necksim
way, points, jobs, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
base = {"CycleLimit": 10}
grid = {"Heterogeneity": list(range(20, 120)),
        "LoadingRate": [round(0.5 + k * 0.0001, 4) for k in range(max(1, points // 100))]}
if way == "import":
    necksim.sweep({"Heterogeneity": [20]}, base=base, jobs=jobs, progress=False)
elif way == "file":
    necksim.sweep(grid, base=base, jobs=jobs, results=path, progress=False)
elif way == "batches":
    rows = 0
    for frame in necksim.sweep(grid, base=base, jobs=jobs, results=path, batches=1000,
                               progress=False):
        rows += len(frame)
    assert rows == points, rows
else:
    assert len(necksim.sweep(grid, base=base, jobs=jobs, progress=False)) == points
"""


def measure(way, points, jobs, directory):
    """(wall time in s, peak resident set size in kB, rows in the file) of one child."""
    path = os.path.join(directory, "study.csv")
    started = time.perf_counter()
    child = subprocess.Popen([sys.executable, "-c", CHILD, way, str(points), str(jobs), path])
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - started
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"the {way} study of {points} points failed")
    rows = 0
    if way in ("file", "batches"):
        with open(path, "rb") as table:
            rows = sum(1 for _ in table) - 1  # the header
        os.remove(path)
        os.remove(path + "-metadata.json")
    return elapsed, usage.ru_maxrss, rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--points", type=int, nargs="+", default=[10_000, 100_000, 1_000_000])
    parser.add_argument("--ways", nargs="+", choices=["file", "batches", "table"])
    arguments = parser.parse_args()
    print(f"{arguments.jobs} threads, nproc {os.cpu_count()}, "
          f"load {os.getloadavg()[0]:.1f} at the start")
    with tempfile.TemporaryDirectory() as directory:
        _, peak, _ = measure("import", 1, arguments.jobs, directory)
        print(f"import    {1:>9} points: peak {peak / 1024:6.1f} MB")
        for points in arguments.points:
            for way in arguments.ways or ["file", "batches", "table"]:
                if way == "table" and points > 100_000 and not arguments.ways:
                    continue
                elapsed, peak, rows = measure(way, points, arguments.jobs, directory)
                print(f"{way:<9} {points:>9} points: {rows:>9} rows written, {elapsed:7.1f} s, "
                      f"{points / elapsed:7.0f} points/s, peak {peak / 1024:6.1f} MB", flush=True)
    print(f"load {os.getloadavg()[0]:.1f} at the end")


if __name__ == "__main__":
    main()
