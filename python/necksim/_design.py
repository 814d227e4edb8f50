# SPDX-License-Identifier: GPL-3.0-or-later
"""Sampling designs and the statistics of a study's results, made by the compiled study library
exactly as ``necksim --design ... --vary ...`` and ``necksim --statistics`` make them."""

import math

from . import _necksim
from ._sweep import check_seed, frame_of, varied_options

# The design's pseudo-random engine, named in every design's records.
DESIGN_ENGINE = _necksim.design_engine


def design_texts(design, vary, seed=0, scramble=False, decimal_separator="."):
    """(names, kinds, points, label names, labels) of a design: the texts each point types into
    the varied cells, and the texts of the columns that place a point in a saltelli or morris
    design."""
    check_seed(seed)
    return _necksim.design_points(design, varied_options(vary), seed, bool(scramble),
                                  decimal_separator)


def design(design, vary, seed=0, scramble=False, decimal_separator="."):
    """The points of a sampling design without running them, as a pandas DataFrame: ``point``
    (0 ..) and one column per varied parameter in the cell's type (int64 for an integer cell,
    float64 for a real one; a choice's texts that are no numbers stay texts).

    ``design`` is "random:N", "lhs:N", "sobol:N", or for the sensitivity analyses
    "saltelli:N" (N rows in each of the matrices A, B, AB1 .. ABk, k the varied parameters in
    ``vary``'s order: N * (k + 2) points, with a ``matrix`` column) or "morris:R[:LEVELS[:CANDIDATES]]"
    (R trajectories of k + 1 points on a grid of LEVELS levels, default 4, even; with CANDIDATES
    that many trajectories drawn and the R most spread kept; ``trajectory`` and ``step`` columns);
    ``vary`` maps parameter names to the
    distribution texts of ``--vary`` ("uniform(a,b)", "loguniform(a,b)", "normal(mu,sd)",
    "normal(mu,sd,low,high)", "choice(a;b;c)"); ``seed`` (0 .. 2**63 - 1) seeds the design's
    engine (mt19937_64); ``scramble`` shifts a Sobol sequence (also saltelli's) digitally. The same arguments give
    the same points as the batch interface, bit for bit. A bad design raises ValueError."""
    import numpy as np
    import pandas as pd

    names, kinds, points, label_names, labels = design_texts(design, vary, seed, scramble,
                                                             decimal_separator)
    frame = {"point": np.arange(len(points), dtype=np.int64)}
    for j, name in enumerate(label_names):
        texts = [point[j] for point in labels]
        frame[name] = (np.array(texts, dtype=object) if name == "matrix"
                       else np.array([int(text) for text in texts], dtype=np.int64))
    for j, (name, kind) in enumerate(zip(names, kinds)):
        texts = [point[j] for point in points]
        try:
            if kind == "integer":
                frame[name] = np.array([int(text) for text in texts], dtype=np.int64)
            else:
                frame[name] = np.array([float(text.replace(decimal_separator, "."))
                                        for text in texts], dtype=np.float64)
        except ValueError:
            frame[name] = np.array(texts, dtype=object)
    frame = pd.DataFrame(frame)
    frame.attrs.update(design=design, seed=seed, scramble=bool(scramble), engine=DESIGN_ENGINE)
    return frame


def _column_kind(series):
    import pandas as pd

    if pd.api.types.is_bool_dtype(series.dtype):
        return "text"
    if pd.api.types.is_integer_dtype(series.dtype):
        return "integer"
    if pd.api.types.is_float_dtype(series.dtype):
        return "real"
    return "text"


def _values(series, kind):
    import pandas as pd

    values = []
    for value in series.tolist():
        if value is None or value is pd.NA or (isinstance(value, float) and math.isnan(value)):
            values.append(None)
        elif kind == "integer":
            values.append(int(value))
        elif kind == "real":
            values.append(float(value))
        else:
            values.append(str(value))
    return values


def statistics(frame, seed=0, resamples=2000):
    """The statistics table of a results table (a DataFrame as ``sweep`` returns it, or a
    ``--results`` file read by pandas), as ``necksim --statistics`` writes it: one row per point
    and repeat over its specimens, with Specimens, Errors, Stops_<code> and StopShare_<code> for
    every stop code, and for each run output (and ElongationNeckRate, the Elongation of the runs
    that stopped by neck_rate) <output>_n, _mean, _sd, _q05, _q50, _q95, _ci_low, _ci_high (the
    95 % interval of the mean) and _ci (its method: "t" below 20 values, "bootstrap" from 20 on
    with ``resamples`` resamples seeded from ``seed``). Units are in the names and in
    ``attrs["units"]``."""
    check_seed(seed)
    units = frame.attrs.get("units", {})
    columns, values = [], []
    for name in frame.columns:
        kind = _column_kind(frame[name])
        columns.append((str(name), kind, units.get(name, "")))
        values.append(_values(frame[name], kind))
    out_columns, data = _necksim.statistics(columns, values, seed, resamples)
    return frame_of(out_columns, data)
