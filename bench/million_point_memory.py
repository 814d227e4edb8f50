#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Peak memory, wall and processor time of a 10^6-point study streamed to a results file: the
batch interface (--via batch), necksim.sweep on local threads (--via python) or on a Dask
cluster of one-thread workers on this machine (--via dask). The goal: under 100 MB.

    PYTHONPATH=build/python /usr/bin/python3 bench/million_point_memory.py --via batch \
        --necksim build/src/necksim [--jobs 4] [--points 1000000]

The board is bench/python_stream_memory.py's: the default one with CycleLimit 10, so that 10^6
points take minutes, not hours (each run ends at its cycle limit), over 100 heterogeneities ×
--points/100 loading rates, the same texts on every way, so that the three tables can be compared
byte for byte (the table's SHA-256 is printed). Each study runs under /usr/bin/time -v in a
process of its own: its maximum resident set size is the figure (for Dask the client's; the
largest worker's is printed too). Prints the rows written, the load average before and after and
nproc.
"""
import argparse
import hashlib
import os
import subprocess
import sys
import tempfile

from daskbench import local_cluster

BASE = {"CycleLimit": 10}
PRESSES = ["heterogeneity", "curve", "execute"]


def grid(points):
    return {"Heterogeneity": list(range(20, 120)),
            "LoadingRate": [round(0.5 + k * 0.0001, 4) for k in range(points // 100)]}


# One study through the Python package: sys.argv = [points, jobs, results, scheduler file?].
PYTHON = """
import sys, necksim
sys.path.insert(0, {bench!r})
from million_point_memory import BASE, grid
points, jobs, results = int(sys.argv[1]), sys.argv[2], sys.argv[3]
client = None
if len(sys.argv) > 4:
    from dask.distributed import Client
    client = Client(scheduler_file=sys.argv[4])
summary = necksim.sweep(grid(points), base=BASE, results=results, progress=False, client=client,
                        jobs=None if client or jobs == "all" else int(jobs))
print("points", summary.points, "failed", summary.failed, flush=True)
if client is not None:
    import resource
    usage = client.run(lambda: resource.getrusage(resource.RUSAGE_SELF)[:3]).values()
    print(f"workers: cpu {{sum(u[0] + u[1] for u in usage):.0f}} s, largest peak "
          f"{{max(u[2] for u in usage) / 1024:.0f}} MB", flush=True)
"""


def timed(command, work):
    """Runs `command` under /usr/bin/time -v; returns its output and the time's fields."""
    report = os.path.join(work, "time.txt")
    result = subprocess.run(["/usr/bin/time", "-v", "-o", report, *command], capture_output=True,
                            text=True)
    if result.returncode != 0:
        sys.exit(f"the study failed ({result.returncode}): {result.stderr[-2000:]}")
    fields = {}
    with open(report) as file:
        for line in file:
            key, _, value = line.strip().rpartition(": ")
            fields[key] = value
    return result.stdout, fields


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--via", choices=("batch", "python", "dask"), required=True)
    parser.add_argument("--necksim", default="build/src/necksim")
    parser.add_argument("--jobs", default="all", help="threads, or workers with --via dask")
    parser.add_argument("--points", type=int, default=10**6, help="a multiple of 100")
    arguments = parser.parse_args()
    before = os.getloadavg()
    with tempfile.TemporaryDirectory(prefix="necksim-million-") as work:
        results = os.path.join(work, "table.csv")
        if arguments.via == "batch":
            jobs = [] if arguments.jobs == "all" else ["--jobs", arguments.jobs]
            sets = [word for name, value in BASE.items() for word in ("--set", f"{name}={value}")]
            import necksim  # the texts the Python package types for the same values

            sweeps = [word for name, values in grid(arguments.points).items()
                      for word in ("--sweep", name + "=" + ";".join(
                          necksim.typed_text(value, necksim.cell_address(name))
                          for value in values))]
            command = [arguments.necksim, *jobs, *sets, *sweeps,
                       *[word for press in PRESSES for word in ("--press", press)],
                       "--results", results]
            output, fields = timed(command, work)
        else:
            bench = os.path.dirname(os.path.abspath(__file__))
            command = [sys.executable, "-c", PYTHON.format(bench=bench), str(arguments.points),
                       arguments.jobs, results]
            if arguments.via == "dask":
                workers = 4 if arguments.jobs == "all" else int(arguments.jobs)
                with local_cluster(workers) as scheduler_file:
                    output, fields = timed(command + [scheduler_file], work)
            else:
                output, fields = timed(command, work)
        digest = hashlib.sha256()
        rows = -1
        with open(results, "rb") as file:
            for line in file:
                digest.update(line)
                rows += 1
    after = os.getloadavg()
    peak = int(fields["Maximum resident set size (kbytes)"])
    cpu = float(fields["User time (seconds)"]) + float(fields["System time (seconds)"])
    print(f"{arguments.via}, jobs {arguments.jobs}: {rows} rows, wall "
          f"{fields['Elapsed (wall clock) time (h:mm:ss or m:ss)']}, cpu {cpu:.0f} s "
          f"(this process), peak memory {peak / 1024:.1f} MB; nproc {os.cpu_count()}, load "
          f"average {before[0]:.1f} before, {after[0]:.1f} after; table SHA-256 "
          f"{digest.hexdigest()[:16]}")
    print(output.strip())
    if rows != arguments.points or peak >= 100 * 1024:
        sys.exit("goal missed: every point one row, under 100 MB")


if __name__ == "__main__":
    main()
