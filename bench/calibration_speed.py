#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The calibration's speed, two builds of the Python package side by side: a fit of a rate table
(two free parameters, its intervals) and a short sampler run on a load curve, each in a fresh
process for one build and then the other, round after round, so that load from other processes
on a shared machine falls on both. Prints each case's median seconds per build and the median
of the rounds' ratios new ÷ old (below 1: the new build is faster).

    bench/calibration_speed.py OLD_PYTHON_DIR NEW_PYTHON_DIR [--rounds R] [--jobs N]

The directories are builds' python/ directories (what PYTHONPATH takes). The time is the
calibrate call's alone, the imports left out; both builds must give the same result (its
digest is compared, round by round).
"""

import argparse
import os
import statistics
import subprocess
import sys

# Prints "seconds digest" of one calibration: CASE and JOBS come from the environment.
CHILD = """
import hashlib, json, os, time
import numpy as np, pandas as pd
from necksim.calibration import calibrate
jobs = int(os.environ["JOBS"])
stops = {"CycleLimit": 200000, "ElongationTarget": 100}
if os.environ["CASE"] == "fit":
    data = pd.DataFrame({"LoadingRate_1_s": [0.3, 0.6, 1.1, 2.0, 4.0],
                         "Elongation": [0.31, 0.28, 0.26, 0.23, 0.21]})
    settings = dict(base={"CycleLimit": 20000}, seed=3, maxiter=3, popsize=4, polish=False,
                    profile_points=1, replicates=2, jobs=jobs)
    free = {"Amax": (1000, 9000, "log"), "ActivationEnergy": (80, 160)}
else:
    elongation = np.linspace(0.02, 0.4, 10)
    data = pd.DataFrame({"Elongation": elongation, "Load_kG": 30 - 10 * elongation})
    settings = dict(base=stops, seed=1, noise=0.01, method="mcmc", walkers=8, steps=6,
                    replicates=2, jobs=jobs)
    free = {"Amax": (1000, 9000, "log")}
start = time.perf_counter()
result = calibrate(data, free, progress=lambda *_: None, **settings)
seconds = time.perf_counter() - start
text = json.dumps(result.to_json(), sort_keys=True).encode("utf-8")
print(seconds, hashlib.sha256(text).hexdigest())
"""

CASES = ("fit", "mcmc")


def timed(python_dir, case, jobs):
    env = dict(os.environ, PYTHONPATH=python_dir, MPLBACKEND="Agg", CASE=case, JOBS=str(jobs))
    result = subprocess.run(["/usr/bin/python3", "-c", CHILD], env=env, capture_output=True,
                            text=True)
    if result.returncode != 0:
        sys.exit(f"the calibration of {python_dir} failed:\n{result.stderr}")
    seconds, digest = result.stdout.split()
    return float(seconds), digest


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()
    old, new = os.path.abspath(options.old), os.path.abspath(options.new)
    for case in CASES:
        times = {old: [], new: []}
        for round_ in range(options.rounds):
            # Alternate which build goes first, so that neither always follows the other.
            order = (old, new) if round_ % 2 == 0 else (new, old)
            digests = {}
            for build in order:
                seconds, digests[build] = timed(build, case, options.jobs)
                times[build].append(seconds)
            if digests[old] != digests[new]:
                sys.exit(f"{case}: the builds' results differ")
        ratios = [n / o for n, o in zip(times[new], times[old])]
        print(f"{case}: old {statistics.median(times[old]):.2f} s, new "
              f"{statistics.median(times[new]):.2f} s (medians of {options.rounds} rounds, "
              f"--jobs {options.jobs}); new / old {statistics.median(ratios):.3f} "
              f"(median of the rounds' ratios; range {min(ratios):.3f} to {max(ratios):.3f})")


if __name__ == "__main__":
    main()
