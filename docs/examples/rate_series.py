# SPDX-License-Identifier: GPL-3.0-or-later
"""A rate series: four repeats at loading rates falling by RateMultiplier, each run on to neck
runaway, as a table; its lg σ – lg ε̇ table with the strain-rate sensitivity m; their load curves
and stress–strain curves (rate_series.png and stress_strain.png in the folder given, or the
current one)."""
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import necksim
import necksim.plot

out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
# CycleLimit and ElongationTarget out of the way: every repeat ends by the neck, so its elongation
# is the elongation at neck runaway (the default cycle limit, 1400, would end all four at
# 1401 x V x dt, whatever the specimen).
program = necksim.run({"RepeatCount": 4, "RateMultiplier": 0.5, "CycleLimit": 100000,
                       "ElongationTarget": 100}, mode="rate")
table = program.results()
print(table[["repeat", "LoadingRate_1_s", "TimeStep_s", "LastCycle", "Elongation", "StopCode"]]
      .to_string(index=False))
print("stop codes:", " ".join(sorted(set(table["StopCode"]))))
sensitivity = program.rate_sensitivity()
print(sensitivity[["repeat", "LoadingRate_1_s", "PeakStress_MPa", "m"]].to_string(index=False))
print(f"m over the series: {sensitivity.attrs['m']:.3f}")
ax = necksim.plot.load_curves(program)
ax.figure.savefig(out / "rate_series.png", dpi=100)
ax = necksim.plot.stress_strain(program)
ax.figure.savefig(out / "stress_strain.png", dpi=100)
