# SPDX-License-Identifier: GPL-3.0-or-later
"""Calibration of a rate table: elongations at neck runaway measured at five loading rates, and
the heterogeneity and relaxation rate that reproduce them.

The "measurements" are made by necksim itself from a known board (Heterogeneity 46 µm, Amax
3000 1/s) with 1 % noise, so the fit can be judged against the truth. Run it as
    python3 calibrate_rate_table.py [OUTPUT_DIRECTORY]
"""

import sys

import numpy as np
import pandas as pd

import necksim

# Stop settings that let every run go on to neck runaway (the default cycle limit of 1400 would
# end every run at the same elongation, whatever the specimen).
BASE = {"CycleLimit": 200000, "ElongationTarget": 100}
RATES = [0.3, 0.6, 1.1, 2.0, 4.0]  # 1/s


def measured_elongations(truth, seed=1):
    elongations = []
    for rate in RATES:
        program = necksim.run({**BASE, **truth, "LoadingRate": rate})
        row = program.results().iloc[0]
        assert row["StopCode"] in ("neck_rate", "neck_strain"), row["StopCode"]
        elongations.append(row["Elongation"])
    noise = 1 + 0.01 * np.random.default_rng(seed).standard_normal(len(RATES))
    return pd.DataFrame({"LoadingRate_1_s": RATES, "Elongation": np.array(elongations) * noise})


def main(directory="calibration-example"):
    data = measured_elongations({"Heterogeneity": 46, "Amax": 3000})
    result = necksim.calibrate(data, {"Heterogeneity": (20, 80), "Amax": (1000, 9000, "log")},
                               base=BASE, seed=0, maxiter=8, popsize=6, noise=0.01)
    for name, value in result.parameters.items():
        low, high = result.interval95[name]
        print(f"{name} = {value:.5g}, 95 % interval [{low:.4g}, {high:.4g}] "
              f"({result.interval_method[name]})")
    noise = result.noise
    print(f"noise {100 * noise['measured']:.3g} % (given), the model's own "
          f"{100 * noise['model']:.3g} %; misfit {result.misfit:.3g} after "
          f"{result.evaluations} evaluations")
    result.save(directory)
    print(f"written: {directory}/calibration.json, best-run.json, overlay.png")


if __name__ == "__main__":
    main(*sys.argv[1:2])
