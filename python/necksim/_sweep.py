# SPDX-License-Identifier: GPL-3.0-or-later
"""Single runs and parameter sweeps: the results table of ``necksim --sweep ... --results``, on
local threads or on a Dask cluster."""

import inspect
import math
import os
import re
from collections.abc import Mapping

from . import _necksim
from ._cluster import SCHEDULER_TIMEOUT, batches_on
from ._stream import StudyOutput, call_text, frames, local_batches
from ._program import _COMMANDS, PARAMETERS, Program, cell_address, mode_index, typed_text

#: The presses of one point unless told otherwise: profile, curve, execute.
DEFAULT_PRESSES = ("heterogeneity", "curve", "execute")

#: The largest grid a sweep accepts, as the batch interface does.
MAX_POINTS = _necksim.max_points


def _names_of(mapping, what):
    """The parameter names of a mapping's keys (names or (column, row) pairs of value cells)."""
    names = []
    for key in mapping:
        column, row = cell_address(key)
        name = next((n for n, c in PARAMETERS.items() if (c["column"], c["row"]) == (column, row)),
                    None)
        if name is None:
            raise ValueError(f"{what} {key!r} is not one of the {len(PARAMETERS)} value cells")
        names.append(name)
    return names


def varied_options(vary):
    """The ``--vary NAME=DISTRIBUTION`` texts of a ``vary`` dict (parameter names or (column,
    row) pairs to distribution texts), each name as the cell table spells it."""
    if not isinstance(vary, dict) or not vary:
        raise ValueError("vary maps parameter names to distribution texts, e.g. "
                         "{'Heterogeneity': 'uniform(10,80)'}")
    by_address = {(cell["column"], cell["row"]): name for name, cell in PARAMETERS.items()}
    options = []
    for key, distribution in vary.items():
        if not isinstance(distribution, str):
            raise TypeError(f"the distribution of {key!r} is a text such as 'uniform(10,80)', "
                            f"not {distribution!r}")
        address = cell_address(key)
        name = by_address.get(address)
        if name is None:
            raise ValueError(f"cell {address} holds no parameter")
        options.append(f"{name}={distribution}")
    return options


def check_seed(seed):
    if not isinstance(seed, int) or isinstance(seed, bool) or not 0 <= seed < 2**63:
        raise ValueError(f"seed must be an int from 0 to 2**63 - 1, not {seed!r}")


class SweepPlan:
    """The texts of a sweep: what every grid point types and presses. Picklable and small, so a
    cluster's workers get it with each batch of points."""

    def __init__(self, grid, base=None, mode=None, presses=DEFAULT_PRESSES,
                 decimal_separator=".", design=None, vary=None, seed=0, scramble=False,
                 replicates=None):
        if design is None:
            if vary is not None or scramble:
                raise ValueError("vary and scramble go with design='KIND:N'")
            if not isinstance(grid, Mapping) or not grid:
                raise ValueError("grid maps one or more parameter names to lists of values")
        elif grid is None:
            grid = {}
        elif not isinstance(grid, Mapping):
            raise ValueError("grid maps parameter names to lists of values")
        if replicates is not None and (not isinstance(replicates, int)
                                       or isinstance(replicates, bool) or replicates < 1):
            raise ValueError(f"replicates is a number of specimens, 1 or more, not {replicates!r}")
        self.design = design
        self.vary = [] if design is None else varied_options(vary)
        if design is not None:
            check_seed(seed)
        self.seed = seed
        self.scramble = bool(scramble)
        self.replicates = replicates
        if decimal_separator not in (".", ","):
            raise ValueError(f"decimal_separator must be '.' or ',', not {decimal_separator!r}")
        self.separator = decimal_separator
        names = _names_of(grid, "swept cell")
        if len(set(names)) != len(names):
            raise ValueError(f"a cell is swept twice: {names}")
        self.axes = []
        for name, values in zip(names, grid.values()):
            if isinstance(values, (str, bytes)) or not hasattr(values, "__iter__"):
                raise TypeError(f"the values of {name} are a list, not {values!r}")
            address = cell_address(name)
            texts = [typed_text(value, address, decimal_separator) for value in values]
            if not texts:
                raise ValueError(f"the values of {name} are empty")
            self.axes.append((name, texts))
        base = base or {}
        if not isinstance(base, Mapping):
            raise TypeError("base maps parameter names to values")
        self.base = [(cell_address(key), typed_text(value, cell_address(key), decimal_separator))
                     for key, value in base.items()]
        self.mode = mode_index(mode)
        self.mode_given = mode is not None
        if isinstance(presses, str):
            presses = (presses,)
        for command in presses:
            if command not in _COMMANDS:
                raise ValueError(f"unknown command {command!r} (heterogeneity, curve, execute)")
        self.presses = tuple(presses)
        study = self.study()
        self.points = study.points
        self.sweep_id = study.sweep_id

    @property
    def names(self):
        return self.study().names

    def study(self):
        """The compiled module's sweep of this plan: its grid, its point script and the SweepId
        the batch interface gives the same sweep. Made again where it is needed (it is not
        picklable; the plan is)."""
        try:
            return _necksim.Sweep(self.separator, self.base,
                                  self.mode if self.mode_given else None, self.axes,
                                  [_COMMANDS[c] for c in self.presses], self.design, self.vary,
                                  self.seed, self.scramble, self.replicates)
        except ValueError as error:
            raise ValueError(str(error)) from None

    def columns(self):
        return self.study().columns


def run_points(plan, first, count, jobs=1):
    """The results-table columns of grid points ``first`` .. ``first + count - 1`` (see
    ``frame_of``), each point in a fresh program on one of ``jobs`` threads of the compiled
    module's own: the points never take the interpreter lock, so they scale with the cores
    (bench/python_sweep_bench.py measures it)."""
    return plan.study().run(first, count, jobs)


# Decimal texts as the board's cells read them (a real with '.' or ',').
_INTEGER = re.compile(r"[+-]?[0-9]+")
_REAL = re.compile(r"[+-]?([0-9]+[.,]?[0-9]*|[.,][0-9]+)([eE][+-]?[0-9]+)?")


def _cell_values(name, texts):
    """A swept or varied parameter's column in its cell's type, so that a sort or a plot is
    numeric: int64 for an integer cell whose every text is decimal digits, float64 for a real cell
    whose every text reads as a number (with '.' or ','). Otherwise (a text the cell cannot read,
    hexadecimal, a missing value) the texts as typed, as the batch table holds them."""
    import numpy as np

    pattern = _INTEGER if PARAMETERS[name]["integer"] else _REAL
    if all(isinstance(t, str) and pattern.fullmatch(t) for t in texts):
        if pattern is _INTEGER:
            numbers = [int(t) for t in texts]
            if all(-2**63 <= n < 2**63 for n in numbers):
                return np.array(numbers, dtype=np.int64)
        else:
            numbers = np.array([float(t.replace(",", ".")) for t in texts], dtype=np.float64)
            if np.isfinite(numbers).all():
                return numbers
    return np.array(texts, dtype=object)


# The columns that place a point in a morris design, whole numbers written as texts.
_WHOLE_LABELS = ("trajectory", "step")


def frame_of(columns, data):
    """The results table as a pandas DataFrame from its columns' data, one entry per column:
    (int64 values, bool missing) for an integer column, float64 values (NaN where missing) for a
    real one, a list of str or None for a text one. Integer columns become int64 (nullable Int64
    where a value is missing), real columns float64, texts objects; a parameter's column (a swept
    or varied cell) takes its cell's type where every text reads as one, and a morris design's
    trajectory and step are int64."""
    import numpy as np
    import pandas as pd

    frame = {}
    for (name, kind, _unit), values in zip(columns, data):
        if kind == "integer":
            numbers, missing = values
            frame[name] = (pd.arrays.IntegerArray(numbers, missing) if missing.any()
                           else numbers)
        elif kind == "real":
            frame[name] = values
        elif name in PARAMETERS:
            frame[name] = _cell_values(name, values)
        elif name in _WHOLE_LABELS:
            frame[name] = np.array([int(value) for value in values], dtype=np.int64)
        else:
            frame[name] = np.array(values, dtype=object)
    # The dict's order is the columns' order (pandas' columns= would reindex, which costs more
    # than building the frame); the arrays are new, so the frame may keep them uncopied.
    frame = pd.DataFrame(frame, copy=False)
    frame.attrs["units"] = {name: unit for name, _, unit in columns if unit}
    return frame


def results_frame(columns, rows):
    """The results table as a pandas DataFrame from rows (lists in the columns' order): integer
    columns int64 (nullable Int64 where a value is missing), real columns float64 (NaN where
    missing), texts as objects (None where missing)."""
    import numpy as np

    data = []
    for i, (_name, kind, _unit) in enumerate(columns):
        values = [row[i] for row in rows]
        if kind == "integer":
            missing = np.array([value is None for value in values], dtype=bool)
            data.append((np.array([0 if value is None else value for value in values],
                                  dtype=np.int64), missing))
        elif kind == "real":
            data.append(np.array([math.nan if value is None else value for value in values],
                                 dtype=np.float64))
        else:
            data.append(values)
    return frame_of(columns, data)


# The compiled module takes a C int.
_JOBS_MAX = 2**31 - 1


def _jobs(jobs):
    if jobs is None:
        jobs = len(os.sched_getaffinity(0))
    if not isinstance(jobs, int) or isinstance(jobs, bool) or jobs < 1:
        raise ValueError(f"jobs must be at least 1, not {jobs}")
    if jobs > _JOBS_MAX:
        raise ValueError(f"jobs must be at most {_JOBS_MAX}, not {jobs}")
    return jobs



def sweep(grid=None, base=None, mode=None, presses=DEFAULT_PRESSES, client=None, jobs=None,
          decimal_separator=".", batch_size=None, progress=None, design=None, vary=None,
          seed=0, scramble=False, replicates=None, results=None, batches=None,
          scheduler_timeout=SCHEDULER_TIMEOUT, resume=False):
    """Runs every point of ``grid`` in a fresh program and returns the results table, a pandas
    DataFrame with the columns and rows of ``necksim --sweep ... --results`` for the same grid
    (or, with ``results`` or ``batches``, streams it: see below).

    ``design`` ("random:N", "lhs:N" or "sobol:N") with ``vary`` (names to distribution texts),
    ``seed`` and ``scramble`` runs a sampling design as ``necksim --design ... --vary ...`` does
    (see ``necksim.design``), at every point of ``grid`` when one is given too (the grid
    outermost). ``replicates=K`` runs every point on specimens 1 .. K (specimen k: the profile of
    the k-th heterogeneity press) with a ``specimen`` column after ``point``, as
    ``--replicates K``.

    ``grid`` maps parameter names to lists of values (texts or numbers, typed as by
    ``Program.set``); the points are its full product in dict order, the last key fastest.
    ``base`` maps names to values typed before each point's values, ``mode`` is a mode name and
    ``presses`` the commands each point presses after its values. One row per repeat record of
    each point's last Execute press, in grid order: point, the swept parameters' typed texts,
    Mode, repeat, LoadingRate_1_s (1/s), Temperature_K (K), TimeStep_s (s), LastCycle,
    Elongation, StopCode, StopMessage, ReferenceLoad_kG (kG), PeakLoad_kG (kG), PeakLoadCycle,
    NeckDiameter_mm (mm), Error, in the "mea" mode MeasuredE_kG_mm2 (kG/mm²), MeasuredA_1_s
    (1/s), MLocal, MHomogeneous, MAverage, Probes, then SweepId, SweepPoints, ReferenceLoad_N (N)
    and PeakLoad_N (N). The units are
    also in ``frame.attrs["units"]``.

    Without ``client`` the points run on ``jobs`` local threads (default: the processors this
    process may use). With a ``dask.distributed.Client`` they run on its cluster in batches of
    ``batch_size`` points (default: about 300 batches, at least min(16, points / (4 × worker
    threads)) and at most 500 points each), the points of eight batches interleaved so that long
    and short points mix; a lost worker's batches are run again by Dask (each counted once), a
    worker that joins takes batches too, and a scheduler that is lost or does not answer within
    ``scheduler_timeout`` seconds ends the sweep with ``SchedulerLost`` (a ConnectionError), the
    results file keeping the rows so far. The same grid gives the same table bit for bit
    whatever runs it. Ctrl+C stops a local sweep: running presses end at their cycle, and
    KeyboardInterrupt is raised.

    ``results`` (a path ending in .csv or .jsonl) writes the table to that file as the points
    finish, through the batch interface's own writer: byte for byte the table of ``necksim
    --sweep ... --results FILE`` for the same study, with its FILE-metadata.json sidecar (its
    command_line the call, as Python text). The file is put in place when the study ends (until
    then FILE keeps its previous contents); a study stopped early (Ctrl+C, an error, a loop that
    stops taking batches) leaves the rows so far and the batch interface's "incomplete" line.
    With ``results`` and without ``batches`` the call returns a ``StudyFile`` (path, metadata,
    points, runs, failed, resumed, sweep_id) instead of the table, and its memory does not grow
    with the number of points.

    The rows so far are kept in FILE.partial as they come (with FILE.partial.json, the study they
    belong to), whatever stops the study: Ctrl+C, SIGTERM, SIGKILL, a lost machine (less its
    last five seconds). ``resume=True`` (with ``results``) checks that the partial table belongs
    to this very study (its SweepId, design, settings, version, columns; ValueError otherwise,
    with nothing changed), keeps its complete runs and runs only the missing ones; the final
    table is byte for byte an uninterrupted run's. A complete study removes the partial files.
    They are the batch interface's: ``necksim ... --results FILE --resume`` takes up a Python
    study's, ``resume=True`` one of the batch interface's, for the same study.

    ``batches=N`` returns an iterator of DataFrames instead of one: the table cut into N
    consecutive points each (all rows of a point in the same one; the last shorter), each handed
    on as soon as its points have finished, while the next ones run. The points run ahead of the
    loop by at most a bounded buffer (about a thousand points), so a study of any size takes the
    memory of N points. With ``results`` too, the file is written as the points come, and closed
    when the loop ends.

    ``progress``: None (the default) shows a tqdm progress bar on standard error when it is a
    terminal, or in a notebook (``tqdm.auto``): points done of the total, failed points, points/s
    and the time left; True shows it always, False never; a callable ``progress(done, total)`` is
    called as points finish (in point order; once per point on local threads, once per batch on a
    cluster)."""
    call = call_text("sweep", {name: value for name, value in locals().items()
                               if name in _TABLE_ARGUMENTS
                               and value is not _SWEEP_DEFAULTS[name]})
    plan = SweepPlan(grid, base, mode, presses, decimal_separator, design, vary, seed, scramble,
                     replicates)
    if batches is not None and (not isinstance(batches, int) or isinstance(batches, bool)
                                or batches < 1):
        raise ValueError(f"batches is a number of points, 1 or more, not {batches!r}")
    if client is None:
        jobs = _jobs(jobs)
    elif jobs is not None:
        raise ValueError("jobs is for local threads; a cluster has its own worker threads")
    if resume is not False and (resume is not True or results is None):
        raise ValueError("resume=True goes with results=FILE")
    output = StudyOutput(plan, results, batches, progress, keep=results is None, call=call,
                         progress_each_point=client is None, resume=resume)
    try:
        # The row batches as they finish: in order on local threads; in any order on a cluster,
        # whose generator submits the tasks as it is iterated (see _cluster.batches_on).
        source = (local_batches(output.study, jobs, output.first_run) if client is None
                  else batches_on(plan, client, batch_size, scheduler_timeout,
                                  output.first_run // output.specimens))
    except BaseException:
        output.close()
        raise
    if batches is not None:
        return frames(output, source)
    try:
        for batch in source:
            output.add(batch)
        table = output.rest()
    finally:
        source.close()
        output.close()
    return table[0] if results is None else output.summary()


# What goes into the call a results file's sidecar records: what decides the table.
_TABLE_ARGUMENTS = ("grid", "base", "mode", "presses", "decimal_separator", "design", "vary",
                    "seed", "scramble", "replicates", "results", "resume")


_SWEEP_DEFAULTS = {name: parameter.default
                   for name, parameter in inspect.signature(sweep).parameters.items()}


def run(parameters=None, mode=None, presses=DEFAULT_PRESSES, decimal_separator="."):
    """One point: a fresh Program with ``parameters`` (names to texts or numbers) typed, ``mode``
    selected and ``presses`` pressed, in that order. Returns the Program; its ``results()`` gives
    its rows of the results table."""
    program = Program(decimal_separator)
    for name, value in (parameters or {}).items():
        program.set(name, value)
    if mode is not None:
        program.mode = mode
    for command in ((presses,) if isinstance(presses, str) else presses):
        program.press(command)
    return program
