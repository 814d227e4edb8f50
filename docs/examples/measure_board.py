# SPDX-License-Identifier: GPL-3.0-or-later
"""m, E and A of a board: the m, E, A mode probes the specimen by stress relaxation every
MeasureStep of elongation, here until the neck runs away; one line per probe, E in kG/mm², A in
1/s. The last probes, as the neck runs away, measure a falling E and A."""
import pandas as pd

import necksim

# CycleLimit and ElongationTarget out of the way: the run goes on to neck runaway (the default
# cycle limit, 1400, allows only the first few probes).
program = necksim.run({"Heterogeneity": 30, "MeasureStep": 0.05, "CycleLimit": 100000,
                       "ElongationTarget": 100}, mode="mea")
probes = pd.DataFrame([probe.as_dict() for probe in program.presses[-1].run.probes])
print(probes[["Cycle", "Elongation", "MeasuredE", "MeasuredA", "MLocal", "MHomogeneous",
              "MAverage"]].to_string(index=False))
print("labels:", " | ".join(program.labels))
print("stop codes:", program.presses[-1].run.repeats[0].StopCode)
