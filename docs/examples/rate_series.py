# SPDX-License-Identifier: GPL-3.0-or-later
"""A rate series: four repeats at loading rates falling by RateMultiplier, as a table, and
their load curves (rate_series.png in the folder given, or the current one)."""
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import necksim
import necksim.plot

out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
program = necksim.run({"RepeatCount": 4, "RateMultiplier": 0.5, "CycleLimit": 4000}, mode="rate")
table = program.results()
print(table[["repeat", "LoadingRate_1_s", "TimeStep_s", "LastCycle", "Elongation", "StopCode"]]
      .to_string(index=False))
ax = necksim.plot.load_curves(program)
ax.figure.savefig(out / "rate_series.png", dpi=100)
