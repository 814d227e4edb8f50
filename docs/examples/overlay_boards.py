# SPDX-License-Identifier: GPL-3.0-or-later
"""Two boards' load curves overlaid: a nearly uniform specimen and a strongly non-uniform one,
each run on to neck runaway (overlay.png in the folder given, or the current one). The more
uniform specimen stretches further before its neck runs away."""
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

import necksim
import necksim.plot

out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
# CycleLimit and ElongationTarget out of the way, so that each run ends by the neck: at the
# default cycle limit both would stop at the same elongation, whatever dR.
BASE = {"CycleLimit": 100000, "ElongationTarget": 100}
boards = {f"dR = {dr} µm": necksim.run({**BASE, "Heterogeneity": dr}) for dr in (10, 120)}
figure, (left, right) = plt.subplots(1, 2, figsize=(12, 5))
necksim.plot.load_curves(boards, ax=left)
necksim.plot.diameter_curves(boards["dR = 120 µm"], ax=right)
figure.tight_layout()
figure.savefig(out / "overlay.png", dpi=100)
for label, program in boards.items():
    repeat = program.presses[-1].run.repeats[0]
    print(f"{label}: elongation {repeat.Elongation:.4f} at cycle {repeat.LastCycle}, "
          f"stopped: {repeat.StopCode}")
print("stop codes:", " ".join(sorted({program.presses[-1].run.repeats[0].StopCode
                                      for program in boards.values()})))
