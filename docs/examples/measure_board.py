# SPDX-License-Identifier: GPL-3.0-or-later
"""m, E and A of a board: the m, E, A mode probes the specimen by stress relaxation every
MeasureStep of elongation; one line per probe, E in kG/mm², A in 1/s."""
import pandas as pd

import necksim

program = necksim.run({"Heterogeneity": 30, "MeasureStep": 0.02}, mode="mea")
probes = pd.DataFrame([probe.as_dict() for probe in program.presses[-1].run.probes])
print(probes[["Cycle", "Elongation", "MeasuredE", "MeasuredA", "MLocal", "MHomogeneous",
              "MAverage"]].to_string(index=False))
print("labels:", " | ".join(program.labels))
