#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The performance figures of docs/performance.md, measured side by side.

    bench/side_by_side.py BUILD [--baseline OLD_NECKSIM] [--runs N] [--repetitions R]

BUILD is a Release build directory (with the benchmarks). Whole-process times run the programs
in turn (new, old, new, old, ...) so that load from other processes on a shared machine falls on
both; every figure is a median. The in-process ratios come from the paired benchmarks of
necksim_bench (each iteration times both sides in turn).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

DEFAULT_RUN = ["--press", "heterogeneity", "--press", "curve", "--press", "execute"]


def long_run(cycles):
    return ["--set", f"3,7={cycles}", "--set", "1,7=100", "--set", "2,7=1e9"] + DEFAULT_RUN


def run_once(program, arguments):
    """Wall time in ms of one whole process."""
    with open(os.devnull, "wb") as null:
        actions = [(os.POSIX_SPAWN_DUP2, null.fileno(), 1), (os.POSIX_SPAWN_DUP2, null.fileno(), 2)]
        start = time.perf_counter()
        pid = os.posix_spawn(program, [program] + arguments, os.environ, file_actions=actions)
        _, status, _ = os.wait4(pid, 0)
        elapsed = (time.perf_counter() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{program} {' '.join(arguments)} failed")
    return elapsed


def peak_memory(program, arguments):
    """Peak resident memory in KiB of one whole process, as /usr/bin/time reports it.

    Not the ru_maxrss of a process this script spawns: a spawned (or forked) child starts from
    the interpreter's memory, and its peak counts the interpreter's resident set (12 to 15 MB)
    whenever that is larger than the program's own. /usr/bin/time forks from its own small
    process, so the figure is the program's."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, program] + arguments,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1])


def interleaved(programs, arguments, runs):
    """Median ms of each program, runs taken in turn."""
    times = {program: [] for program in programs}
    for program in programs:  # warm-up
        run_once(program, arguments)
    for _ in range(runs):
        for program in programs:
            times[program].append(run_once(program, arguments))
    return {program: statistics.median(values) for program, values in times.items()}


def bench(build, pattern, repetitions):
    out = subprocess.run(
        [os.path.join(build, "bench", "necksim_bench"), f"--benchmark_filter={pattern}",
         f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"],
        check=True, capture_output=True, text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    results = {}
    for entry in json.loads(out.stdout)["benchmarks"]:
        if entry.get("run_type") == "aggregate":
            continue
        name = entry["run_name"].replace("/manual_time", "")
        results.setdefault(name, []).append(entry)
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--baseline", help="an older necksim to compare the start-up with")
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--repetitions", type=int, default=5)
    options = parser.parse_args()
    necksim = os.path.join(options.build, "src", "necksim")
    programs = [necksim] + ([options.baseline] if options.baseline else [])

    print("whole process, median of", options.runs, "interleaved runs (ms):")
    for label, arguments in (("default batch run", DEFAULT_RUN), ("--help", ["--help"])):
        medians = interleaved(programs, arguments, options.runs)
        line = f"  {label}: {medians[necksim]:.2f}"
        if options.baseline:
            old = medians[options.baseline]
            line += f" (before: {old:.2f}, ratio {medians[necksim] / old:.2f})"
        print(line)

    for program in programs:
        memory = max(peak_memory(program, long_run(1000000)) for _ in range(3))
        print(f"  peak memory, 10^6-cycle batch run, {program}: {memory} KiB")

    with tempfile.TemporaryDirectory() as scratch:
        png = os.path.join(scratch, "png")
        os.mkdir(png)
        print(f"  --png of the default run: {run_once(necksim, DEFAULT_RUN + ['--png', png]):.1f}")

    results = bench(options.build, "BM_LongRunVsBare|BM_CurvePress|BM_WindowVsBatch",
                    options.repetitions)

    def median_counter(name, counter):
        return statistics.median(entry[counter] for entry in results[name])

    def median_time(name):
        return statistics.median(entry["real_time"] for entry in results[name])

    print(f"in-process, median of {options.repetitions} repetitions:")
    for cycles in (10000, 100000, 1000000):
        name = f"BM_LongRunVsBare/{cycles}"
        print(f"  long run {cycles} cycles / bare arithmetic: {median_counter(name, 'ratio'):.3f}"
              f" (press {median_time(name):.1f} ms)")
    t1000, t2000 = median_time("BM_CurvePress/1000"), median_time("BM_CurvePress/2000")
    print(f"  curve press: epsmax 1000 {t1000:.3f} ms, 2000 {t2000:.3f} ms; 2000 / 1000 paired:"
          f" {median_counter('BM_CurvePressScaling', 'ratio'):.2f}")
    for cycles in (10000, 100000):
        name = f"BM_WindowVsBatch/{cycles}"
        if name in results:
            print(f"  window run / batch run, {cycles} cycles: {median_counter(name, 'ratio'):.3f}")


if __name__ == "__main__":
    main()
