# SPDX-License-Identifier: GPL-3.0-or-later
"""Coverage of the calibration's sampler: how often its 95 % credible intervals hold the truth.

    PYTHONPATH=build/python /usr/bin/python3 bench/calibration_mcmc_coverage.py \\
        [--sets 20] [--walkers 16] [--steps 300] [--shape load_curve|rate_table] [--jobs N]

Makes --sets synthetic data sets with necksim itself (the same board, each with its own draw of
1 % relative noise), samples each posterior with ``calibrate(method="mcmc")`` and counts the sets
whose 95 % interval holds the truth for every free parameter, with the count's 95 %
Clopper-Pearson interval. A load curve samples Amax alone (20 points); a rate table Amax (5
rates, one run each per board, five times a load curve's cost). Prints one line per set (its
interval, autocorrelation time and whether the chain passed the check) and the totals: wall and
CPU seconds, the processors (nproc) and the load average before and after. The target is at
least 17 of 20.
"""

import argparse
import os
import sys
import time

import numpy as np
import pandas as pd
from scipy import stats

from necksim.calibration import calibrate
from necksim.calibration_data import measured_data
from necksim.calibration_model import Model

STOPS = {"CycleLimit": 200000, "ElongationTarget": 100}
TRUTH = {"Amax": 3000.0}
FREE = {"Amax": (1000, 9000, "log")}
RATES = np.array([0.3, 0.6, 1.1, 2.0, 4.0])


def data_set(shape, seed):
    if shape == "load_curve":
        x_column, y_column, x = "Elongation", "Load_kG", np.linspace(0.02, 0.45, 20)
    else:
        x_column, y_column, x = "LoadingRate_1_s", "Elongation", RATES
    measured = measured_data(pd.DataFrame({x_column: x, y_column: np.ones(len(x))}))
    clean = Model(measured, STOPS, None, None).simulate({**STOPS, **TRUTH})
    noisy = clean * (1 + 0.01 * np.random.default_rng(1000 + seed).standard_normal(len(x)))
    return pd.DataFrame({x_column: x, y_column: noisy})


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sets", type=int, default=20)
    parser.add_argument("--walkers", type=int, default=16)
    parser.add_argument("--steps", type=int, default=300)
    parser.add_argument("--shape", choices=("load_curve", "rate_table"), default="load_curve")
    parser.add_argument("--jobs", type=int, default=None)
    options = parser.parse_args(argv)
    load_before = os.getloadavg()
    wall, cpu = time.monotonic(), time.process_time()
    covered = converged = 0
    for k in range(options.sets):
        set_wall, set_cpu = time.monotonic(), time.process_time()
        result = calibrate(data_set(options.shape, k), FREE, base=STOPS, noise=0.01,
                           method="mcmc", walkers=options.walkers, steps=options.steps, seed=k,
                           jobs=options.jobs, progress=lambda *_: None)
        inside = all(low <= TRUTH[name] <= high
                     for name, (low, high) in result.interval95.items())
        covered += inside
        converged += result.convergence["converged"]
        intervals = ", ".join(f"{name} [{low:.5g}, {high:.5g}]"
                              for name, (low, high) in result.interval95.items())
        tau = ", ".join(f"{value:.3g}" for value in result.convergence["tau"].values())
        print(f"set {k:2d}: {intervals} {'holds' if inside else 'misses'} the truth; tau {tau} "
              f"steps, {'converged' if result.convergence['converged'] else 'NOT converged'}; "
              f"{time.monotonic() - set_wall:.0f} s wall, {time.process_time() - set_cpu:.0f} s "
              f"CPU; so far {covered} of {k + 1} held, {converged} of {k + 1} converged",
              flush=True)
    wall, cpu = time.monotonic() - wall, time.process_time() - cpu
    n = options.sets
    low = stats.beta.ppf(0.025, covered, n - covered + 1) if covered else 0.0
    high = stats.beta.ppf(0.975, covered + 1, n - covered) if covered < n else 1.0
    print(f"{options.shape}, {options.walkers} walkers x {options.steps} steps: the 95 % "
          f"intervals hold the truth in {covered} of {n} (95 % interval of the rate "
          f"{low:.2f} to {high:.2f}); {converged} of {n} chains passed the autocorrelation check")
    print(f"wall {wall:.0f} s, CPU {cpu:.0f} s of this process and its threads, nproc "
          f"{os.cpu_count()} ({len(os.sched_getaffinity(0))} usable), load average "
          f"{load_before[0]:.1f} before, {os.getloadavg()[0]:.1f} after")
    return 0 if covered >= 17 * n / 20 else 1


if __name__ == "__main__":
    sys.exit(main())
