# SPDX-License-Identifier: GPL-3.0-or-later
"""A sweep on local threads: elongation at neck runaway against heterogeneity for three loading
rates (sweep.csv and sweep.png in the folder given, or the current one)."""
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import necksim
import necksim.plot

GRID = {"LoadingRate": [0.3, 1.1, 4], "Heterogeneity": [10, 25, 46, 70, 100]}
# Limits above anything these runs reach (the slowest needs about 14000 cycles), so that every run
# ends by the neck and its elongation is the elongation at neck runaway.
BASE = {"CycleLimit": 100000, "ElongationTarget": 100}

if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    table = necksim.sweep(GRID, base=BASE)
    table.to_csv(out / "sweep.csv", index=False)
    print(table.pivot(index="Heterogeneity", columns="LoadingRate", values="Elongation"))
    print(table["StopCode"].value_counts().to_string())
    print("stop codes:", " ".join(sorted(set(table["StopCode"]))))
    ax = necksim.plot.results(table, "Heterogeneity", "Elongation", by="LoadingRate")
    ax.figure.savefig(out / "sweep.png", dpi=100)
