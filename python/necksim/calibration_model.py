# SPDX-License-Identifier: GPL-3.0-or-later
"""The calibration's model side: candidate boards run as the batch interface runs them, the
optimiser's counting objective and the map over local threads or a Dask cluster."""

import math
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

from ._program import PARAMETERS
from .calibration_data import SHAPES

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

    def _run(self, board):
        """One run of a board (heterogeneity, curve, execute in a fresh program, exactly as the
        batch interface runs it); the Execute press's record."""
        from ._program import Program  # the extension is loaded where the model runs

        program = Program()
        for name, text in board.items():
            program.set(name, text)
        if self.mode is not None:
            program.mode = self.mode
        for command in ("heterogeneity", "curve"):
            program.press(command)
        return program, program.press("execute")

    def simulate(self, board, perturbation=0.0):
        """The simulated ordinate of every measured row (NaN where not reached). A non-zero
        ``perturbation`` multiplies the loading rate (a table's swept value) by 1 + perturbation:
        a change far below any measurement's precision, which shows the model's own noise."""
        data = self.measured
        if data.shape == "load_curve":
            if perturbation:
                rate = float(board.get("LoadingRate", PARAMETERS["LoadingRate"]["default"]))
                board = {**board, "LoadingRate": rate * (1 + perturbation)}
            program, press = self._run(board)
            if press.error is not None:
                return np.full(data.rows, np.nan)
            x, y = program.series("Chart3", 1)
            if len(x) == 0:
                return np.full(data.rows, np.nan)
            elongation = chart3_elongation(x)
            order = np.argsort(elongation, kind="stable")
            elongation, load = elongation[order], np.asarray(y, dtype=float)[order]
            simulated = np.interp(data.x, elongation, load)
            reached = (data.x >= elongation[0]) & (data.x <= elongation[-1])
            return np.where(reached, simulated, np.nan)
        _, parameter, _ = SHAPES[data.shape]
        at_condition = np.full(len(data.conditions), np.nan)
        for i, value in enumerate(data.conditions):
            _, press = self._run({**board, parameter: float(value) * (1 + perturbation)})
            if press.error is None and press.run is not None and press.run.repeats:
                at_condition[i] = float(press.run.repeats[0].Elongation)
        return at_condition[data.condition_of_row]

    def misfit(self, board):
        return float(self.objective(self.measured.y, self.simulate(board)))


class Objective:
    """The optimiser's function over the free parameters' search coordinates: counts the
    evaluations and remembers the best board seen (so an interrupted search keeps it)."""

    def __init__(self, model, free, progress):
        self.model = model
        self.free = free
        self.progress = progress
        self.lock = threading.Lock()
        self.evaluations = 0
        self.best = (math.inf, None)
        self.remote = False

    def board(self, u):
        board = dict(self.model.base)
        for parameter, coordinate in zip(self.free, u):
            board[parameter.name] = parameter.to_value(coordinate)
        return board

    def __call__(self, u):
        board = self.board(u)
        value = self.model.misfit(board)
        if not self.remote:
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
        state["remote"] = True
        return state

    def __setstate__(self, state):
        self.__dict__.update(state)
        self.lock = threading.Lock()


class Map:
    """A map over candidate evaluations: local threads (the simulator releases the GIL while
    it runs) or a Dask client."""

    def __init__(self, jobs, client, objective):
        self.client = client
        self.objective = objective
        self.pool = None if client is not None else ThreadPoolExecutor(max_workers=jobs)

    def __call__(self, function, items, record=True):
        """function over items; on a cluster, each value recorded as a misfit of the objective
        unless ``record`` is False (local threads record in the objective itself)."""
        items = [list(item) for item in items]
        if self.client is None:
            return list(self.pool.map(function, items))
        futures = self.client.map(function, items, pure=False)
        values = self.client.gather(futures)
        if record:
            for item, value in zip(items, values):
                self.objective.record(self.objective.board(item), value)
        return values

    def close(self):
        if self.pool is not None:
            self.pool.shutdown(wait=True, cancel_futures=True)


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
