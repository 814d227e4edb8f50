# SPDX-License-Identifier: GPL-3.0-or-later
"""The calibration's model side: candidate boards run as the batch interface runs them, the
optimiser's counting objective and the map over the study's pool or a Dask cluster."""

import math
import sys
import threading
import time
import warnings

import numpy as np

from . import _necksim
from ._program import (_COMMANDS, PARAMETERS, NeckRateWarning, cell_address, mode_index,
                       typed_text)
from ._sweep import DEFAULT_PRESSES
from .calibration_data import SHAPES

#: The presses of every candidate's run, as the compiled module numbers the commands.
_PRESSES = [_COMMANDS[command] for command in DEFAULT_PRESSES]

#: Relative residual charged for a measured point the simulation does not reach.
UNREACHED_RESIDUAL = 1.0


def relative_squares(measured, simulated):
    """The default misfit: sum(((simulated - measured) / measured)^2), a point that was not
    reached (NaN) counting as a relative residual of 1."""
    residual = (np.asarray(simulated, dtype=float) - measured) / np.abs(measured)
    residual = np.where(np.isfinite(residual), residual, UNREACHED_RESIDUAL)
    return float(np.sum(residual * residual))


class WeightedSquares:
    """The misfit of a fit: sum(w * ((simulated - measured) / scale)^2) with the rows' weights w
    and scale |measured| (relative residuals) or 1 (residuals in the measured unit, for an
    absolute noise). A point not reached counts as a residual of 1 relative (|measured| in the
    measured unit). Picklable for Dask."""

    def __init__(self, weight, absolute=False):
        self.weight = np.asarray(weight, dtype=float)
        self.absolute = absolute

    def residuals(self, measured, simulated):
        scale = 1.0 if self.absolute else np.abs(measured)
        residual = (np.asarray(simulated, dtype=float) - measured) / scale
        unreached = UNREACHED_RESIDUAL * (np.abs(measured) if self.absolute else 1.0)
        return np.where(np.isfinite(residual), residual, unreached)

    def __call__(self, measured, simulated):
        residual = self.residuals(measured, simulated)
        return float(np.sum(self.weight * residual * residual))


def chart3_elongation(x):
    """Chart3's x back to the elongation: x is elongation - 0.01, its first 1 % (negative x)
    stretched thirty times."""
    x = np.asarray(x, dtype=float)
    return np.where(x < 0, x / 30 + 0.01, x + 0.01)


class Model:
    """Runs candidate boards against measured data; picklable, so a Dask worker can run it."""

    def __init__(self, measured, base, mode, objective):
        self.measured = measured
        self.base = dict(base)
        self.mode = mode
        self.objective = objective

    def boards(self, board, perturbation=0.0):
        """The boards one simulation of ``board`` runs: the board itself for a load curve, the
        board at each condition for a table. A non-zero ``perturbation`` multiplies the loading
        rate (a table's swept value) by 1 + perturbation: a change far below any measurement's
        precision, which shows the model's own noise."""
        data = self.measured
        if data.shape == "load_curve":
            if perturbation:
                rate = float(board.get("LoadingRate", PARAMETERS["LoadingRate"]["default"]))
                board = {**board, "LoadingRate": rate * (1 + perturbation)}
            return [board]
        _, parameter, _ = SHAPES[data.shape]
        return [{**board, parameter: float(value) * (1 + perturbation)}
                for value in data.conditions]

    def ordinates(self, runs):
        """The simulated ordinate of every measured row (NaN where not reached) from the runs of
        ``boards``' boards, each (error, x, y, elongation) as ``run_many`` gives them."""
        data = self.measured
        if data.shape == "load_curve":
            (error, x, y, _), = runs
            if error is not None or len(x) == 0:
                return np.full(data.rows, np.nan)
            elongation = chart3_elongation(x)
            order = np.argsort(elongation, kind="stable")
            elongation, load = elongation[order], np.asarray(y, dtype=float)[order]
            simulated = np.interp(data.x, elongation, load)
            reached = (data.x >= elongation[0]) & (data.x <= elongation[-1])
            return np.where(reached, simulated, np.nan)
        at_condition = np.full(len(data.conditions), np.nan)
        for i, (error, _, _, elongation) in enumerate(runs):
            if error is None and elongation is not None:
                at_condition[i] = elongation
        return at_condition[data.condition_of_row]

    def run_many(self, requests, jobs, each):
        """Simulates every request, (board, perturbation) as ``boards`` takes them or None for
        none, on ``jobs`` threads of the study's pool, each board in a fresh program exactly as
        the batch interface runs it (the board typed, the mode, heterogeneity, curve,
        execute). Calls ``each(i, simulated)`` in the requests' order as they finish (simulated
        None for a None request). Ctrl+C ends the running presses and raises."""
        boards, ends = [], []
        for request in requests:
            if request is not None:
                boards.extend(self.boards(*request))
            ends.append(len(boards))
        pending = []  # the runs of the requests not yet handed over
        handed = [0, 0]  # requests handed over, their boards

        def hand_over():
            while handed[0] < len(requests) and ends[handed[0]] - handed[1] <= len(pending):
                count = ends[handed[0]] - handed[1]
                runs = pending[:count]
                del pending[:count]
                request = requests[handed[0]]
                simulated = None if request is None else self.ordinates(runs)
                handed[0] += 1
                handed[1] += count
                each(handed[0] - 1, simulated)

        def take(_, error, x, y, elongation, warning):
            if warning is not None:
                warnings.warn(warning, NeckRateWarning, stacklevel=2)
            pending.append((error, x, y, elongation))
            hand_over()

        hand_over()
        if boards:
            _necksim.run_boards(".", [], None if self.mode is None else mode_index(self.mode),
                                _PRESSES, [_cells(board) for board in boards], jobs, take)

    def simulate(self, board, perturbation=0.0):
        """The simulated ordinate of every measured row (NaN where not reached); see ``boards``
        for the perturbation."""
        found = []
        self.run_many([(board, perturbation)], 1, lambda _, simulated: found.append(simulated))
        return found[0]

    def misfit(self, board):
        return float(self.objective(self.measured.y, self.simulate(board)))


def _cells(board):
    """A board's (name -> value) cells as ((column, row), text), typed as Program.set types them."""
    cells = []
    for name, value in board.items():
        address = cell_address(name)
        cells.append((address, typed_text(value, address)))
    return cells


class Objective:
    """The optimiser's function over the free parameters' search coordinates: counts the
    evaluations and remembers the best board seen (so an interrupted search keeps it). As a
    mapped function (see Map) it asks for the board of u and gives the misfit of its ordinates."""

    def __init__(self, model, free, progress):
        self.model = model
        self.free = free
        self.progress = progress
        self.lock = threading.Lock()
        self.evaluations = 0
        self.best = (math.inf, None)

    def board(self, u):
        board = dict(self.model.base)
        for parameter, coordinate in zip(self.free, u):
            board[parameter.name] = parameter.to_value(coordinate)
        return board

    def request(self, u):
        return self.board(u), 0.0

    def value(self, u, simulated):
        return float(self.model.objective(self.model.measured.y, simulated))

    def __call__(self, u):
        board = self.board(u)
        value = self.model.misfit(board)
        self.record(board, value)
        return value

    def record(self, board, value):
        with self.lock:
            self.evaluations += 1
            if value < self.best[0]:
                self.best = (value, board)
            if self.progress is not None:
                self.progress(self.evaluations, self.best[0])

    # A copy sent to a Dask worker only evaluates; the counting and the best board stay here
    # (see Map).
    def __getstate__(self):
        state = dict(self.__dict__)
        del state["lock"]
        state["progress"] = None
        return state

    def __setstate__(self, state):
        self.__dict__.update(state)
        self.lock = threading.Lock()


def evaluate(model, function, items, jobs, each=None):
    """``function``'s value of every item, its runs on ``jobs`` threads of the study's pool;
    ``each(i, value)`` as each is known, in order. ``function`` is a mapped function: its
    ``request(item)`` is the (board, perturbation) the item is simulated with (None: no run) and
    ``value(item, simulated)`` its value from the simulated ordinates (None without a run)."""
    values = [None] * len(items)

    def done(i, simulated):
        values[i] = function.value(items[i], simulated)
        if each is not None:
            each(i, values[i])

    model.run_many([function.request(item) for item in items], jobs, done)
    return values


class _Batch:
    """One cluster task: a batch of items of a mapped function, run on the worker's study pool
    (picklable for Dask)."""

    def __init__(self, model, function):
        self.model = model
        self.function = function

    def __call__(self, items):
        return evaluate(self.model, self.function, items, 1)


class Map:
    """A map of a mapped function (see ``evaluate``) over items: on ``jobs`` threads of the
    study's pool (the compiled module's, the interpreter lock released while the boards run), or
    on a Dask client in batches, each run on the pool of the worker that takes it. The values
    come back in the items' order; the objective records them as its misfits (evaluations, the
    best board, the progress) in that order too, unless ``record`` is False."""

    def __init__(self, jobs, client, objective):
        self.jobs = jobs
        self.client = client
        self.objective = objective
        self.running = []  # the cluster's batches of a map that Ctrl+C left

    def __call__(self, function, items, record=True):
        items = [list(item) for item in items]
        objective = self.objective
        if self.client is None:
            each = (lambda i, value: objective.record(objective.board(items[i]), value)) \
                if record else None
            return evaluate(objective.model, function, items, self.jobs, each)
        # A few batches per worker thread keep the cluster busy to the end of a generation.
        threads = max(1, sum(self.client.nthreads().values()))
        size = max(1, math.ceil(len(items) / (4 * threads)))
        batches = [items[start:start + size] for start in range(0, len(items), size)]
        futures = self.client.map(_Batch(objective.model, function), batches, pure=False)
        self.running = futures
        values = [value for batch in self.client.gather(futures) for value in batch]
        self.running = []
        if record:
            for item, value in zip(items, values):
                objective.record(objective.board(item), value)
        return values

    def close(self):
        """Cancels the cluster's batches an interrupted map left running."""
        if self.running:
            self.client.cancel(self.running)
            self.running = []


class ProgressLine:
    """Evaluations done and the best misfit so far, on a terminal's standard error only, at most
    five times a second."""

    def __init__(self, stream=None):
        self.stream = stream if stream is not None else sys.stderr
        self.enabled = hasattr(self.stream, "isatty") and self.stream.isatty()
        self.last = 0.0
        self.shown = False

    def __call__(self, evaluations, best):
        self.show(f"{evaluations} evaluations, best misfit {best:.6g}")

    def show(self, text):
        if not self.enabled or time.monotonic() - self.last < 0.2:
            return
        self.last = time.monotonic()
        self.stream.write(f"\rnecksim calibrate: {text} ")
        self.stream.flush()
        self.shown = True

    def erase(self):
        if self.shown:
            self.stream.write("\r\033[K")
            self.stream.flush()
            self.shown = False
