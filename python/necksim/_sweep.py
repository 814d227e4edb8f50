# SPDX-License-Identifier: GPL-3.0-or-later
"""Single runs and parameter sweeps: the results table of ``necksim --sweep ... --results``, on
local threads or on a Dask cluster."""

import concurrent.futures
import itertools
import math
import os
import threading
import uuid
from collections.abc import Mapping

from . import _necksim
from ._program import (_COMMANDS, _MODE_NAME, PARAMETERS, Program, cell_address, mode_index,
                       typed_text)

#: The presses of one point unless told otherwise: profile, curve, execute.
DEFAULT_PRESSES = ("heterogeneity", "curve", "execute")

#: The largest grid a sweep accepts, as the batch interface does.
MAX_POINTS = 10_000_000


def _names_of(mapping, what):
    """The parameter names of a mapping's keys (names or (column, row) pairs of value cells)."""
    names = []
    for key in mapping:
        column, row = cell_address(key)
        name = next((n for n, c in PARAMETERS.items() if (c["column"], c["row"]) == (column, row)),
                    None)
        if name is None:
            raise ValueError(f"{what} {key!r} is not one of the 24 value cells")
        names.append(name)
    return names


def sweep_id(separator, axes, script):
    """The batch sweep's SweepId of a sweep: FNV-1a (64 bits) over the version, the separator,
    each axis' name, size and texts, and the script, every field closed by a 0xFF byte; 16
    hexadecimal digits. The same sweep given as batch options gets the same SweepId."""
    value = 0xcbf29ce484222325

    def add(text):
        nonlocal value
        for byte in text.encode("utf-8") + b"\xff":
            value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF

    add("necksim-sweep/1")
    add(_necksim.version)
    add(separator)
    for name, texts in axes:
        add("sweep")
        add(name)
        add(str(len(texts)))
        for text in texts:
            add(text)
    for action in script:
        if action[0] == "set":
            add("set")
            add(f"{action[1]},{action[2]}")
            add(action[3])
        elif action[0] == "mode":
            add("mode")
            add(action[1])
        elif action[0] == "values":
            add("values")
        else:
            add("press")
            add(action[1])
    return f"{value:016x}"


class SweepPlan:
    """The texts of a sweep: what every grid point types and presses. Picklable and small, so a
    cluster's workers get it with each batch of points."""

    def __init__(self, grid, base=None, mode=None, presses=DEFAULT_PRESSES,
                 decimal_separator="."):
        if not isinstance(grid, Mapping) or not grid:
            raise ValueError("grid maps one or more parameter names to lists of values")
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
        self.points = math.prod(len(texts) for _, texts in self.axes)
        if self.points > MAX_POINTS:
            raise ValueError(f"the grid has {self.points} points, more than {MAX_POINTS}")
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
        self.sweep_id = self._sweep_id()

    @property
    def names(self):
        return [name for name, _ in self.axes]

    def values(self, point):
        """The (name, text) of each axis at grid point ``point``, the last axis fastest."""
        values = []
        for name, texts in reversed(self.axes):
            point, index = divmod(point, len(texts))
            values.append((name, texts[index]))
        return values[::-1]

    def script(self):
        """The actions of the equivalent batch options, the values typed before the first press:
        [("set", column, row, text) | ("mode", name) | ("values",) | ("press", command)]."""
        actions = [("set", column, row, text) for (column, row), text in self.base]
        if self.mode_given:
            actions.append(("mode", _MODE_NAME[self.mode]))
        presses = [("press", "heterogeneity" if c == "profile" else c) for c in self.presses]
        return actions + [("values",)] + presses

    def _sweep_id(self):
        return sweep_id(self.separator, self.axes, self.script())

    def rows(self, point, program=None, stop=None):
        """The results-table rows of grid point ``point`` (lists in the columns' order), run in
        ``program`` (a fresh one by default); ``stop``, an Event that once set keeps the presses
        not yet started from starting (KeyboardInterrupt)."""
        if program is None:
            program = Program(self.separator)
        for (column, row), text in self.base:
            program._core.set_cell(column, row, text)
        if self.mode_given:
            program._core.mode = self.mode
        values = self.values(point)
        for name, text in values:
            program._core.set_cell(*cell_address(name), text)
        for command in self.presses:
            if stop is not None and stop.is_set():
                raise KeyboardInterrupt
            # The core's press alone: the rows come from the program itself, so no press record
            # is built in Python, which would hold the interpreter lock in every thread.
            program._core.press(_COMMANDS[command])
        return program._core.result_rows(point, values, self.sweep_id, self.points)

    def columns(self):
        return _necksim.result_columns(self.names, self.mode)


def run_points(plan, points):
    """The rows of several grid points, in order (a cluster task: one batch of a sweep)."""
    rows = []
    for point in points:
        rows.extend(plan.rows(point))
    return rows


def results_frame(columns, rows):
    """The results table as a pandas DataFrame: integer columns int64 (nullable Int64 where a
    value is missing), real columns float64 (NaN where missing), texts as objects (None where
    missing)."""
    import numpy as np
    import pandas as pd

    data = {}
    for i, (name, kind, _unit) in enumerate(columns):
        values = [row[i] for row in rows]
        if kind == "integer":
            if any(value is None for value in values):
                data[name] = pd.array(values, dtype="Int64")
            else:
                data[name] = np.array(values, dtype=np.int64)
        elif kind == "real":
            data[name] = np.array([math.nan if v is None else v for v in values],
                                  dtype=np.float64)
        else:
            data[name] = pd.Series(values, dtype=object)
    frame = pd.DataFrame(data, columns=[name for name, _, _ in columns])
    frame.attrs["units"] = {name: unit for name, _, unit in columns if unit}
    return frame


def _local(plan, jobs, progress):
    if jobs is None:
        jobs = len(os.sched_getaffinity(0))
    if not isinstance(jobs, int) or isinstance(jobs, bool) or jobs < 1:
        raise ValueError(f"jobs must be at least 1, not {jobs}")
    stop = threading.Event()
    running = {}
    lock = threading.Lock()

    def point_rows(point):
        program = None
        try:
            program = Program(plan.separator)
            with lock:
                running[point] = program
            return plan.rows(point, program, stop)
        finally:
            with lock:
                running.pop(point, None)

    results = [None] * plan.points
    done = 0
    # Points are submitted a window at a time, so that a large grid costs no memory for
    # futures not yet started.
    window = max(4 * jobs, 64)
    executor = concurrent.futures.ThreadPoolExecutor(max_workers=jobs,
                                                     thread_name_prefix="necksim-sweep")
    try:
        pending = {}
        points = iter(range(plan.points))
        for point in itertools.islice(points, window):
            pending[executor.submit(point_rows, point)] = point
        while pending:
            finished, _ = concurrent.futures.wait(
                pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in finished:
                point = pending.pop(future)
                results[point] = future.result()
                done += 1
                if progress is not None:
                    progress(done, plan.points)
                nxt = next(points, None)
                if nxt is not None:
                    pending[executor.submit(point_rows, nxt)] = nxt
    except BaseException:
        # Ctrl+C (or a failure): no new press starts, the running ones end at their cycle.
        stop.set()
        with lock:
            for program in running.values():
                program.stop()
        executor.shutdown(wait=True, cancel_futures=True)
        raise
    executor.shutdown(wait=True)
    return [row for rows in results for row in rows]


def _cluster(plan, client, batch_size, progress):
    from dask.distributed import as_completed

    if batch_size is None:
        # A few batches per worker thread keep the cluster busy to the end, while a 10^5-point
        # sweep makes hundreds of tasks, not 10^5.
        threads = max(1, sum(client.nthreads().values()))
        batch_size = max(1, min(1000, math.ceil(plan.points / (4 * threads))))
    elif not isinstance(batch_size, int) or isinstance(batch_size, bool) or batch_size < 1:
        raise ValueError(f"batch_size must be at least 1, not {batch_size!r}")
    batches = [list(range(start, min(start + batch_size, plan.points)))
               for start in range(0, plan.points, batch_size)]
    tag = uuid.uuid4().hex[:12]
    # The plan travels with every task (it is small: the grid's texts), so that a task Dask runs
    # again after losing a worker needs nothing that worker held.
    futures = [client.submit(run_points, plan, batch, pure=False,
                             key=f"necksim-sweep-{plan.sweep_id}-{tag}-{i}")
               for i, batch in enumerate(batches)]
    sizes = {future.key: len(batch) for future, batch in zip(futures, batches)}
    try:
        results = {}
        done = 0
        for future in as_completed(futures):
            results[future.key] = future.result()
            done += sizes[future.key]
            if progress is not None:
                progress(done, plan.points)
        return [row for future in futures for row in results[future.key]]
    finally:
        client.cancel(futures)


def sweep(grid, base=None, mode=None, presses=DEFAULT_PRESSES, client=None, jobs=None,
          decimal_separator=".", batch_size=None, progress=None):
    """Runs every point of ``grid`` in a fresh program and returns the results table, a pandas
    DataFrame with the columns and rows of ``necksim --sweep ... --results`` for the same grid.

    ``grid`` maps parameter names to lists of values (texts or numbers, typed as by
    ``Program.set``); the points are its full product in dict order, the last key fastest.
    ``base`` maps names to values typed before each point's values, ``mode`` is a mode name and
    ``presses`` the commands each point presses after its values. One row per repeat record of
    each point's last Execute press, in grid order: point, the swept parameters' typed texts,
    Mode, repeat, LoadingRate_1_s (1/s), Temperature_K (K), TimeStep_s (s), LastCycle,
    Elongation, StopCode, StopMessage, ReferenceLoad_kG (kG), PeakLoad_kG (kG), PeakLoadCycle,
    NeckDiameter_mm (mm), Error, in the "mea" mode MeasuredE_kG_mm2 (kG/mm²), MeasuredA_1_s
    (1/s), MLocal, MHomogeneous, MAverage, Probes, then SweepId and SweepPoints. The units are
    also in ``frame.attrs["units"]``.

    Without ``client`` the points run on ``jobs`` local threads (default: the processors this
    process may use). With a ``dask.distributed.Client`` they run on its cluster in batches of
    ``batch_size`` points (default: about four batches per worker thread, at most 1000 points);
    a lost worker's batches are run again by Dask. ``progress(done, total)`` is called as points
    finish. The same grid gives the same table bit for bit whatever runs it. Ctrl+C stops a local
    sweep: running presses end at their cycle, and KeyboardInterrupt is raised."""
    plan = SweepPlan(grid, base, mode, presses, decimal_separator)
    if client is None:
        rows = _local(plan, jobs, progress)
    else:
        if jobs is not None:
            raise ValueError("jobs is for local threads; a cluster has its own worker threads")
        rows = _cluster(plan, client, batch_size, progress)
    return results_frame(plan.columns(), rows)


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
