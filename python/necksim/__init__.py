# SPDX-License-Identifier: GPL-3.0-or-later
"""necksim: the tension-test simulator's exact core from Python.

A simulated uniaxial tension test of a cylindrical specimen with a slightly non-uniform
cross-section: its sections, a relaxation-rate curve, loading cycles, a neck forming, and in the
m, E, A mode a stress-relaxation probe. The numbers are exactly those of the ``necksim`` batch
interface (80-bit extended arithmetic, rounded to double where the model keeps a value).

    import necksim
    p = necksim.Program()
    p.set("Heterogeneity", 60)          # µm
    for command in ("heterogeneity", "curve", "execute"):
        p.press(command)
    print(p.presses[-1].run.repeats[0].Elongation)

Parameters (``Program.set``; units as listed, the board checks nothing):
"""

from ._necksim import version as __version__
from ._program import (CHARTS, MODES, PARAMETERS, SERIES_COUNTS, NeckRateWarning, Program,
                       cell_address, mode_index, nearest_name, typed_text)
from ._records import PressRecord, ProbeRecord, Record, RepeatRecord, RunRecord
from . import plot  # noqa: E402  (matplotlib is imported only when a plot is drawn)
from ._sweep import DEFAULT_PRESSES, MAX_POINTS, SweepPlan, results_frame, run, sweep
from ._stream import StudyFile
from ._cluster import SchedulerLost
from ._design import DESIGN_ENGINE, design, statistics

# The calibration, the sensitivity analysis and the verification need pandas and SciPy, which
# take some 60 MB: they are imported on first use, so that a study streamed to its results file
# (on a cluster's client too) keeps its memory small.
_LAZY = {"CalibrationResult": "calibration", "calibrate": "calibration",
         "relative_squares": "calibration", "sensitivity": None, "verification": None}


def __getattr__(name):
    if name not in _LAZY:
        raise AttributeError(f"module 'necksim' has no attribute {name!r}")
    import importlib

    module = importlib.import_module(f".{_LAZY[name] or name}", __name__)
    value = module if _LAZY[name] is None else getattr(module, name)
    globals()[name] = value
    return value


def __dir__():
    return sorted(set(globals()) | set(_LAZY))


def describe_parameters():
    """The board parameters as lines "Name (column, row): meaning [unit], range"."""
    lines = []
    for name, cell in PARAMETERS.items():
        unit = f" [{cell['unit']}]" if cell["unit"] else ""
        kind = "integer" if cell["integer"] else "real"
        limits = f", {cell['range']}" if cell["range"] else ""
        lines.append(f"{name} ({cell['column']}, {cell['row']}), {kind}{unit}{limits}: "
                     f"{cell['meaning']}")
    return "\n".join(lines)


__doc__ += "\n".join("    " + line for line in describe_parameters().splitlines()) + "\n"

__all__ = ["__version__", "CalibrationResult", "CHARTS", "DEFAULT_PRESSES", "MAX_POINTS", "MODES",
           "NeckRateWarning", "PARAMETERS", "PressRecord", "ProbeRecord", "Program", "Record",
           "RepeatRecord", "RunRecord", "SERIES_COUNTS", "SchedulerLost", "StudyFile", "SweepPlan",
           "cell_address",
           "describe_parameters", "mode_index", "nearest_name", "results_frame", "plot",
           "relative_squares", "run", "sweep", "typed_text", "calibrate", "DESIGN_ENGINE", "design",
           "sensitivity", "statistics", "verification"]
