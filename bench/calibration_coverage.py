#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How often the calibration's 95 % intervals hold the truth.

The fit (--method fit, the default): for each shape (a rate table and a load curve), SETS
synthetic data sets are made from known boards drawn at random (a fixed seed) with 1 % relative
Gaussian noise, each is fitted with the noise given (--noise given, the default) or estimated
(--noise estimated), and the count of intervals that hold the true value is printed per
parameter with its Clopper-Pearson 95 % interval, beside the wall and CPU time, the processors
and the load. The fits use calibrate's defaults (those of necksim-calibrate) but for the seed,
the set's number.

The sampler (--method mcmc): for each shape, SETS data sets of one board (Amax 3000 1/s, stops
at the neck), each with its own draw of 1 % relative noise (seeded 1000 + the set's number), and
the posterior of Amax sampled with ``calibrate(method="mcmc")``, the noise given, --walkers
walkers of --steps steps, seeded with the set's number (--first K: the sets K to K + SETS - 1,
so that several runs can share them). Each set's line gives its 95 % credible
interval, the autocorrelation time, whether the chain passed the autocorrelation check, its
wall and CPU seconds and the counts so far (a run cut short still says how many held); then the
count, its Clopper-Pearson interval and the chains passing the check.

    PYTHONPATH=build/python bench/calibration_coverage.py [--sets 20] [--jobs N] [--noise given]
    PYTHONPATH=build/python bench/calibration_coverage.py --method mcmc [--walkers 32] \\
        [--steps 2000] [--shape "load curve"] [--sets 20] [--jobs N]

The exit status is 1 when a count falls below the target of 17 of 20 (0.85 of the sets).
"""

import argparse
import os
import sys
import time

import numpy as np
import pandas as pd
from scipy import stats

import necksim
from necksim.calibration_data import measured_data
from necksim.calibration_model import Model, WeightedSquares

BASE = {"CycleLimit": 200000, "ElongationTarget": 100}
NOISE = 0.01
RATES = np.array([0.3, 0.6, 1.1, 2.0, 4.0])  # 1/s
ELONGATIONS = np.linspace(0.02, 0.45, 20)
#: The sampler's sets: one board, each set its own draw of the noise; Amax free.
SAMPLED_TRUTH = {"Amax": 3000.0}
SAMPLED_FREE = {"Amax": (1000, 9000, "log")}
#: The share of the sets whose intervals must hold the truth (17 of 20).
TARGET = 0.85

#: shape -> (free parameters and bounds, a function of a generator drawing a true board,
#: the table of abscissae, the fit's search settings beyond calibrate's defaults)
SHAPES = {
    "rate table": (
        {"Heterogeneity": (20, 80), "Amax": (1000, 9000, "log")},
        lambda rng: {"Heterogeneity": int(rng.integers(30, 71)),
                     "Amax": float(10 ** rng.uniform(np.log10(1500), np.log10(6000)))},
        {"LoadingRate_1_s": RATES, "Elongation": np.ones(len(RATES))},
        {}),
    "load curve": (
        {"Amax": (1000, 9000, "log"), "YoungModulus": (5000, 20000)},
        lambda rng: {"Amax": float(10 ** rng.uniform(np.log10(1500), np.log10(6000))),
                     "YoungModulus": float(rng.uniform(7000, 16000))},
        {"Elongation": ELONGATIONS, "Load_kG": np.arange(1.0, len(ELONGATIONS) + 1)},
        {}),
}


def synthetic(columns, truth, rng):
    """The truth's simulated values at the table's abscissae, times 1 + 1 % noise."""
    layout = measured_data(pd.DataFrame(columns))
    clean = Model(layout, BASE, None, None).simulate({**BASE, **truth})
    if not np.all(np.isfinite(clean)):
        return None
    data = pd.DataFrame(columns)
    ordinate = "Elongation" if "LoadingRate_1_s" in columns else "Load_kG"
    data[ordinate] = clean * (1 + NOISE * rng.standard_normal(len(clean)))
    return data


def clopper_pearson(held, total):
    low = stats.beta.ppf(0.025, held, total - held + 1) if held > 0 else 0.0
    high = stats.beta.ppf(0.975, held + 1, total - held) if held < total else 1.0
    return low, high


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--method", choices=["fit", "mcmc"], default="fit")
    parser.add_argument("--sets", type=int, default=20)
    parser.add_argument("--jobs", type=int, default=None)
    parser.add_argument("--noise", choices=["given", "estimated"], default="given",
                        help="the fit's noise (the sampler's is given)")
    parser.add_argument("--seed", type=int, default=2029, help="the fit's draw of the boards")
    parser.add_argument("--shape", choices=list(SHAPES), action="append")
    parser.add_argument("--walkers", type=int, default=32, help="mcmc: walkers (default 32)")
    parser.add_argument("--steps", type=int, default=2000, help="mcmc: steps (default 2000)")
    parser.add_argument("--first", type=int, default=0,
                        help="mcmc: the first set's number (default 0), so that runs of sets "
                        "first .. first + sets - 1 can share the work")
    options = parser.parse_args(argv)
    wall, cpu = time.monotonic(), time.process_time()
    what = (f"noise {options.noise}" if options.method == "fit" else
            f"noise given, the sampler with {options.walkers} walkers x {options.steps} steps")
    print(f"necksim {necksim.__version__}; {options.sets} data sets per shape, "
          f"{NOISE:.0%} noise, {what}; nproc {os.cpu_count()}, "
          f"jobs {options.jobs or len(os.sched_getaffinity(0))}, load average "
          f"{' '.join(f'{x:.2f}' for x in os.getloadavg())} at the start", flush=True)
    if options.method == "mcmc":
        failures = sum(not sampler_coverage(shape, SHAPES[shape][2], options)
                       for shape in options.shape or list(SHAPES))
    else:
        failures = fit_coverage(options)
    print(f"wall {time.monotonic() - wall:.0f} s, CPU {time.process_time() - cpu:.0f} s "
          f"(this process's threads), load average "
          f"{' '.join(f'{x:.2f}' for x in os.getloadavg())} at the end")
    return 1 if failures else 0


def fit_coverage(options):
    """Fits the sets of every shape; the count of parameters below the target."""
    rng = np.random.default_rng(options.seed)
    failures = 0
    for shape in options.shape or list(SHAPES):
        free, draw, columns, search = SHAPES[shape]
        held = {name: 0 for name in free}
        methods = {name: {} for name in free}
        fitted = searched_short = 0
        started = time.monotonic()
        while fitted < options.sets:
            truth = draw(rng)
            data = synthetic(columns, truth, rng)
            if data is None:  # a board whose runs do not all reach the table: draw again
                continue
            result = necksim.calibrate(
                data, free, base=BASE, seed=fitted, jobs=options.jobs,
                noise=NOISE if options.noise == "given" else None, progress=lambda *_: None,
                **search)
            fitted += 1
            line = []
            for name, value in truth.items():
                interval = result.interval95[name]
                inside = interval is not None and interval[0] <= value <= interval[1]
                held[name] += inside
                method = result.interval_method[name]
                methods[name][method] = methods[name].get(method, 0) + 1
                shown = "none" if interval is None else f"[{interval[0]:.4g}, {interval[1]:.4g}]"
                line.append(f"{name} {value:.5g} {'in' if inside else 'NOT in'} {shown} "
                            f"({method})")
            # The truth's own misfit: below the fit's, a miss is the search's, not the
            # interval's.
            layout = measured_data(data)
            truth_misfit = Model(layout, BASE, None, WeightedSquares(layout.weight)).misfit(
                {**BASE, **truth})
            searched_short += truth_misfit < result.misfit
            print(f"  {shape} {fitted:2d}: " + "; ".join(line) +
                  f"; model noise {100 * result.noise['model']:.2g} %; misfit "
                  f"{result.misfit:.3g}, the truth's {truth_misfit:.3g}", flush=True)
        print(f"{shape}: {time.monotonic() - started:.0f} s wall; in {searched_short} of "
              f"{options.sets} the truth's misfit is below the fit's (the search stopped short)")
        for name, count in held.items():
            used = ", ".join(f"{m} {k}" for m, k in sorted(methods[name].items()))
            failures += not verdict(f"  {name}", count, options.sets, used)
    return failures


def sampler_coverage(shape, columns, options):
    """Samples the posteriors of a shape's sets; True when the count meets the target."""
    held = converged = 0
    for k in range(options.first, options.first + options.sets):
        wall, cpu = time.monotonic(), time.process_time()
        data = synthetic(columns, SAMPLED_TRUTH, np.random.default_rng(1000 + k))
        result = necksim.calibrate(data, SAMPLED_FREE, base=BASE, noise=NOISE, method="mcmc",
                                   walkers=options.walkers, steps=options.steps, seed=k,
                                   jobs=options.jobs, progress=lambda *_: None)
        line = []
        inside = True
        for name, value in SAMPLED_TRUTH.items():
            low, high = result.interval95[name]
            inside &= low <= value <= high
            line.append(f"{name} {value:.5g} {'in' if low <= value <= high else 'NOT in'} "
                        f"[{low:.5g}, {high:.5g}]")
        held += inside
        converged += result.convergence["converged"]
        tau = ", ".join(f"{value:.3g}" for value in result.convergence["tau"].values())
        done = k + 1 - options.first
        print(f"  {shape} set {k:2d}: {'; '.join(line)}; tau {tau} steps, "
              f"{'converged' if result.convergence['converged'] else 'NOT converged'}; "
              f"{time.monotonic() - wall:.0f} s wall, {time.process_time() - cpu:.0f} s CPU; so "
              f"far {held} of {done} held, {converged} of {done} converged", flush=True)
    return verdict(f"  {shape}, {', '.join(SAMPLED_TRUTH)}", held, options.sets,
                   f"{converged} of {options.sets} chains passed the autocorrelation check")


def verdict(what, count, sets, more=""):
    """Prints a count of intervals holding the truth against the target; True when met."""
    low, high = clopper_pearson(count, sets)
    met = count >= TARGET * sets
    print(f"{what}: {count} of {sets} intervals hold the truth (coverage 95 % interval "
          f"{low:.2f}–{high:.2f}{'; ' + more if more else ''}); {'meets' if met else 'BELOW'} "
          f"the target of {int(np.ceil(TARGET * sets))}", flush=True)
    return met


if __name__ == "__main__":
    sys.exit(main())
