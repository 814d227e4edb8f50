# SPDX-License-Identifier: GPL-3.0-or-later
"""Calibration: the board parameters that make the simulator agree with a measured test.

``calibrate(data, parameters, ...)`` searches the free parameters within their bounds with a
derivative-free global optimiser (SciPy's differential evolution, then a bounded Powell polish).
The model is chaotic under last-bit changes of its inputs, so its misfit is not a smooth function
of the parameters: nothing here uses gradients, and the uncertainty is estimated from a profile of
the misfit around the optimum, not from derivatives at one point.

Three shapes of measured data, told apart by their column names (those of the results table):

* a load curve: ``Elongation`` (relative units) and ``Load_kG`` or ``Load_N`` (1 kG = 9.80665 N).
  Each candidate board is run once (heterogeneity, curve, execute); its load curve is the first
  repeat's series of Chart3 (the maximum section load, kG, against the elongation), linearly
  interpolated onto the measured elongations.
* a rate table: ``LoadingRate_1_s`` (1/s) and ``Elongation``: the elongation at the end of the
  run (at neck runaway when the board's stop settings make the runs end by ``neck_rate`` or
  ``neck_strain``). Each measured rate is one run of its own with ``LoadingRate`` set to it, as one
  point of a sweep over ``LoadingRate``; the rates need not form a geometric series.
* a temperature table: ``Temperature_K`` (K) and ``Elongation``: each temperature one run with
  ``BaseTemperature`` set to it.

The default misfit is the sum of squared relative residuals, sum(((simulated - measured) /
measured)^2); a measured point the simulation does not reach (a load curve that ends before the
measured elongation, a run that ends with an error) counts as a relative residual of 1.
"""

import json
import math
import numbers
import os
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

import numpy as np
import pandas as pd

from ._program import PARAMETERS, nearest_name, typed_text

NEWTON_PER_KG = 9.80665

#: The three data shapes: name -> (abscissa column, the parameter it sets or None, ordinate).
SHAPES = {
    "load_curve": ("Elongation", None, "Load_kG"),
    "rate_table": ("LoadingRate_1_s", "LoadingRate", "Elongation"),
    "temperature_table": ("Temperature_K", "BaseTemperature", "Elongation"),
}

#: The step of the curvature fit around the optimum, as a fraction of each search range.
STEP_FRACTION = 0.05

#: Relative residual charged for a measured point the simulation does not reach.
UNREACHED_RESIDUAL = 1.0


def relative_squares(measured, simulated):
    """The default misfit: sum(((simulated - measured) / measured)^2), a point that was not
    reached (NaN) counting as a relative residual of 1."""
    residual = (np.asarray(simulated, dtype=float) - measured) / np.abs(measured)
    residual = np.where(np.isfinite(residual), residual, UNREACHED_RESIDUAL)
    return float(np.sum(residual * residual))


def _shape_of(data):
    """The data's shape and its (abscissa, ordinate) as float arrays; ValueError for anything
    else."""
    if not isinstance(data, pd.DataFrame):
        raise ValueError("data must be a pandas DataFrame of measured points")
    columns = set(data.columns)
    if {"LoadingRate_1_s", "Elongation"} <= columns:
        shape = "rate_table"
    elif {"Temperature_K", "Elongation"} <= columns:
        shape = "temperature_table"
    elif "Elongation" in columns and ({"Load_kG", "Load_N"} & columns):
        shape = "load_curve"
    else:
        loads = sorted(c for c in columns if str(c).startswith("Load_"))
        if "Elongation" in columns and loads:
            raise ValueError(f"unknown load unit in column {loads[0]!r} (use Load_kG or Load_N)")
        raise ValueError(
            "data needs the columns Elongation and Load_kG (or Load_N) for a load curve, "
            "LoadingRate_1_s and Elongation for a rate table, or Temperature_K and Elongation "
            f"for a temperature table; it has {sorted(map(str, columns))}")
    x_column, _, y_column = SHAPES[shape]
    if shape == "load_curve" and "Load_kG" not in columns:
        y = data["Load_N"].to_numpy(dtype=float) / NEWTON_PER_KG
    else:
        y = data[y_column].to_numpy(dtype=float)
    x = data[x_column].to_numpy(dtype=float)
    if not (np.all(np.isfinite(x)) and np.all(np.isfinite(y))):
        raise ValueError("data holds a value that is not a finite number (NaN or infinite)")
    if np.any(y == 0):
        raise ValueError("a measured value of 0 has no relative residual; drop that point")
    if shape != "load_curve" and np.any(x <= 0):
        raise ValueError(f"{x_column} must be positive")
    return shape, x, y


@dataclass(frozen=True)
class _Free:
    name: str
    low: float
    high: float
    log: bool
    integer: bool

    def to_value(self, u):
        value = 10.0 ** u if self.log else float(u)
        value = min(max(value, self.low), self.high)
        return int(round(value)) if self.integer else value

    def coordinate(self, u):
        """The search coordinate of the value the board gets for u."""
        value = self.to_value(u)
        return math.log10(value) if self.log else float(value)

    def bounds(self):
        if self.log:
            return (math.log10(self.low), math.log10(self.high))
        return (float(self.low), float(self.high))


def _free_parameters(parameters):
    if not isinstance(parameters, dict) or not parameters:
        raise ValueError("parameters maps each free parameter's name to its bounds (low, high) "
                         "or (low, high, 'log')")
    free = []
    for name, bounds in parameters.items():
        cell = PARAMETERS.get(name)
        if cell is None:
            raise ValueError(f"unknown parameter {name!r} (did you mean "
                             f"{nearest_name(str(name), PARAMETERS)!r}?)")
        if not isinstance(bounds, (tuple, list)) or len(bounds) not in (2, 3):
            raise ValueError(f"bounds of {name} must be (low, high) or (low, high, 'log')")
        scale = bounds[2] if len(bounds) == 3 else "linear"
        if scale not in ("linear", "log"):
            raise ValueError(f"scale of {name} must be 'linear' or 'log', not {scale!r}")
        try:
            low, high = float(bounds[0]), float(bounds[1])
        except (TypeError, ValueError):
            raise ValueError(f"bounds of {name} must be numbers") from None
        if not (math.isfinite(low) and math.isfinite(high)):
            raise ValueError(f"bounds of {name} must be finite")
        if not low < high:
            raise ValueError(f"bounds of {name} are reversed or empty: low {low} must be below "
                             f"high {high}")
        if scale == "log" and low <= 0:
            raise ValueError(f"a log scale needs positive bounds ({name}: low {low})")
        integer = bool(cell["integer"])
        if integer and math.floor(high) < math.ceil(low):
            raise ValueError(f"{name} is an integer cell and no integer lies in [{low}, {high}]")
        free.append(_Free(name, low, high, scale == "log", integer))
    return free


def _typed_board(board, decimal_separator="."):
    """Board values as the texts they are typed as, keyed by name."""
    texts = {}
    for name, value in board.items():
        cell = PARAMETERS.get(name)
        if cell is None:
            raise ValueError(f"unknown parameter {name!r} (did you mean "
                             f"{nearest_name(str(name), PARAMETERS)!r}?)")
        texts[name] = typed_text(value, (cell["column"], cell["row"]), decimal_separator)
    return texts


def _chart3_elongation(x):
    """Chart3's x back to the elongation: x is elongation - 0.01, its first 1 % (negative x)
    stretched thirty times."""
    x = np.asarray(x, dtype=float)
    return np.where(x < 0, x / 30 + 0.01, x + 0.01)


class _Model:
    """Runs candidate boards; picklable, so a Dask worker can run it."""

    def __init__(self, shape, abscissa, measured, base, mode, objective):
        self.shape = shape
        self.abscissa = abscissa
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

    def simulate(self, board):
        """The simulated ordinate at every measured abscissa (NaN where not reached)."""
        if self.shape == "load_curve":
            program, press = self._run(board)
            if press.error is not None:
                return np.full(len(self.abscissa), np.nan)
            x, y = program.series("Chart3", 1)
            if len(x) == 0:
                return np.full(len(self.abscissa), np.nan)
            elongation = _chart3_elongation(x)
            order = np.argsort(elongation, kind="stable")
            elongation, load = elongation[order], np.asarray(y, dtype=float)[order]
            simulated = np.interp(self.abscissa, elongation, load)
            reached = (self.abscissa >= elongation[0]) & (self.abscissa <= elongation[-1])
            return np.where(reached, simulated, np.nan)
        _, parameter, _ = SHAPES[self.shape]
        simulated = np.full(len(self.abscissa), np.nan)
        for i, value in enumerate(self.abscissa):
            _, press = self._run({**board, parameter: float(value)})
            if press.error is None and press.run is not None and press.run.repeats:
                simulated[i] = float(press.run.repeats[0].Elongation)
        return simulated

    def misfit(self, board):
        return float(self.objective(self.measured, self.simulate(board)))


class _Objective:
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
    # (see _Map).
    def __getstate__(self):
        state = dict(self.__dict__)
        del state["lock"]
        state["progress"] = None
        state["remote"] = True
        return state

    def __setstate__(self, state):
        self.__dict__.update(state)
        self.lock = threading.Lock()


class _Map:
    """A map over candidate evaluations: local threads (the simulator releases the GIL while
    it runs) or a Dask client."""

    def __init__(self, jobs, client, objective):
        self.client = client
        self.objective = objective
        self.pool = None if client is not None else ThreadPoolExecutor(max_workers=jobs)

    def __call__(self, function, items):
        items = [list(item) for item in items]
        if self.client is None:
            return list(self.pool.map(function, items))
        futures = self.client.map(function, items, pure=False)
        values = self.client.gather(futures)
        for item, value in zip(items, values):
            self.objective.record(self.objective.board(item), value)
        return values

    def close(self):
        if self.pool is not None:
            self.pool.shutdown(wait=True, cancel_futures=True)


class _ProgressLine:
    """Evaluations done and the best misfit so far, on a terminal's standard error only, at most
    five times a second."""

    def __init__(self, stream=None):
        self.stream = stream if stream is not None else sys.stderr
        self.enabled = hasattr(self.stream, "isatty") and self.stream.isatty()
        self.last = 0.0
        self.shown = False

    def __call__(self, evaluations, best):
        if not self.enabled or time.monotonic() - self.last < 0.2:
            return
        self.last = time.monotonic()
        self.stream.write(f"\rnecksim calibrate: {evaluations} evaluations, best misfit {best:.6g} ")
        self.stream.flush()
        self.shown = True

    def erase(self):
        if self.shown:
            self.stream.write("\r\033[K")
            self.stream.flush()
            self.shown = False


@dataclass
class CalibrationResult:
    """What ``calibrate`` found.

    Attributes:
        parameters: the best value of every free parameter (an int for an integer cell).
        misfit: the misfit of the best board (default: sum of squared relative residuals).
        evaluations: how many candidate boards were simulated (each one run per data point for a
            rate or temperature table, one run for a load curve).
        uncertainty: each free parameter's approximate standard uncertainty, in its own unit
            (see ``calibrate``); ``inf`` where the misfit showed no curvature.
        run_file: the best board as a ``necksim-run/1`` run file (a dict: json.dump it, or load
            it with ``necksim --load``); the base parameters and the fitted ones, as texts.
        comparison: a DataFrame of the measured points with the simulated values beside them.
        shape: "load_curve", "rate_table" or "temperature_table".
        interrupted: True when Ctrl+C ended the search; the result is then the best so far.
    """

    parameters: dict
    misfit: float
    evaluations: int
    uncertainty: dict
    run_file: dict
    comparison: pd.DataFrame
    shape: str
    interrupted: bool = False
    profiles: dict = field(default_factory=dict, repr=False)

    def expanded_uncertainty(self, coverage=2.0):
        """The uncertainty times a coverage factor (2: an interval of about 95 %)."""
        return {name: coverage * sigma for name, sigma in self.uncertainty.items()}

    def to_json(self):
        """The result as a JSON-ready dict (the comparison as a list of rows)."""
        return {
            "format": "necksim-calibration/1",
            "shape": self.shape,
            "parameters": self.parameters,
            "uncertainty": {k: (None if not math.isfinite(v) else v)
                            for k, v in self.uncertainty.items()},
            "expanded_uncertainty_k2": {k: (None if not math.isfinite(v) else v)
                                        for k, v in self.expanded_uncertainty().items()},
            "uncertainty_method": ("conditional" if self.profiles.get("conditional")
                                   else "curvature"),
            "misfit": self.misfit,
            "evaluations": self.evaluations,
            "interrupted": self.interrupted,
            "run_file": self.run_file,
            "comparison": json.loads(self.comparison.to_json(orient="records")),
        }

    def plot(self, ax=None):
        """Measured points and the simulated curve or values of the best board, overlaid, with
        the quantities and units on the axes. Returns the matplotlib Axes."""
        import matplotlib
        if ax is None:
            import matplotlib.pyplot as plt
            _, ax = plt.subplots(figsize=(6.4, 4.4))
        del matplotlib
        x_column = self.comparison.columns[0]
        measured = self.comparison["measured"]
        simulated = self.comparison["simulated"]
        labels = {
            "Elongation": "elongation, relative units",
            "LoadingRate_1_s": "loading rate, 1/s",
            "Temperature_K": "temperature, K",
        }
        y_label = "load, kG" if self.shape == "load_curve" else "elongation at the end of the run"
        if self.shape == "load_curve":
            ax.plot(self.comparison[x_column], simulated, "-", label="simulated (best board)")
        else:
            ax.plot(self.comparison[x_column], simulated, "s-", label="simulated (best board)")
        ax.plot(self.comparison[x_column], measured, "o", mfc="none", label="measured")
        if self.shape == "rate_table":
            ax.set_xscale("log")
        ax.set_xlabel(labels.get(x_column, x_column))
        ax.set_ylabel(y_label)
        fitted = ", ".join(
            f"{k} = {v:.4g}" + (f" {PARAMETERS[k]['unit']}" if PARAMETERS[k]["unit"] else "")
            for k, v in self.parameters.items())
        ax.set_title(f"calibrated: {fitted}", fontsize=9)
        ax.legend()
        return ax

    def save(self, directory):
        """Writes DIRECTORY/calibration.json, best-run.json (the run file) and overlay.png."""
        import matplotlib
        matplotlib.use("Agg", force=False)
        import matplotlib.pyplot as plt

        os.makedirs(directory, exist_ok=True)
        _write_json(os.path.join(directory, "calibration.json"), self.to_json())
        _write_json(os.path.join(directory, "best-run.json"), self.run_file)
        figure, ax = plt.subplots(figsize=(6.4, 4.4))
        self.plot(ax)
        figure.tight_layout()
        _atomic(os.path.join(directory, "overlay.png"), lambda f: figure.savefig(f, format="png"))
        plt.close(figure)


def _atomic(path, write):
    directory = os.path.dirname(os.path.abspath(path))
    temporary = os.path.join(directory, f".{os.path.basename(path)}.necksim-{os.getpid()}.tmp")
    try:
        with open(temporary, "wb") as stream:
            write(stream)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def _write_json(path, value):
    text = json.dumps(value, ensure_ascii=False, indent=2) + "\n"
    _atomic(path, lambda f: f.write(text.encode("utf-8")))


def _curvature_uncertainty(objective, mapper, u_best, misfit, free, points, degrees_of_freedom,
                           noise=None):
    """Each parameter's standard uncertainty from the misfit's curvature around the optimum.

    With the misfit S a sum of squared relative residuals and the measurements' relative variance
    s^2 (given as ``noise`` squared, or estimated as S_min / (n - p)), chi-square is S / s^2. Near
    the optimum S is taken as S0 + g.d + d.C.d in the search coordinates d (a parameter's value,
    or log10 of it on a log scale, minus its optimum); the covariance of the parameters is then
    s^2 C^-1 and a parameter's standard uncertainty the square root of its diagonal entry, which
    takes the correlations between parameters into account. S0, g and C are fitted by least
    squares to the misfit at the optimum, at +-k h along each axis (k = 1 .. points) and at the
    four diagonal points +-h, +-h of every pair. Each parameter's step h is chosen where the misfit
    rises by one to eight times s^2 (halving or doubling from 5 % of its search range): the model
    is chaotic, so second differences at a small fixed step would measure its noise, and at a
    large one the misfit is no longer quadratic. On a log scale the
    uncertainty is converted to the parameter's unit at the optimum (value * ln 10 * du); an
    integer cell's includes its rounding (1/12 added to the variance). Where the fitted
    curvature is not positive definite, each parameter's conditional uncertainty is reported
    (the others held at the optimum: correlations ignored) and ``profiles["conditional"]`` is set;
    where even that curvature is not positive, the uncertainty is infinite.
    """
    if noise is not None:
        variance = noise * noise
    else:
        variance = misfit / degrees_of_freedom if degrees_of_freedom > 0 else misfit
    p = len(free)

    def clamped(i, u):
        low, high = free[i].bounds()
        return min(max(u, low), high)

    # Each parameter's step: where the misfit rises by about the noise variance (a chi-square
    # rise of 1 to 8), found by halving or doubling from STEP_FRACTION of its range.
    steps = [STEP_FRACTION * (high - low) for low, high in (q.bounds() for q in free)]
    for _ in range(6):
        trial = []
        for i in range(p):
            for sign in (-1, 1):
                u = list(u_best)
                u[i] = clamped(i, u_best[i] + sign * steps[i])
                trial.append(u)
        rises = list(mapper(objective, trial))
        settled = True
        for i in range(p):
            rise = (rises[2 * i] + rises[2 * i + 1]) / 2 - misfit
            low, high = free[i].bounds()
            if rise < variance and steps[i] < 0.25 * (high - low):
                steps[i] *= 2
                settled = False
            elif rise > 8 * variance and steps[i] > 0.002 * (high - low):
                steps[i] /= 2
                settled = False
        if settled:
            break
    offsets = []
    for i in range(p):
        for k in range(1, points + 1):
            for sign in (-1, 1):
                d = [0.0] * p
                d[i] = sign * k * steps[i]
                offsets.append(d)
    for i in range(p):
        for j in range(i + 1, p):
            for si in (-1, 1):
                for sj in (-1, 1):
                    d = [0.0] * p
                    d[i], d[j] = si * steps[i], sj * steps[j]
                    offsets.append(d)
    candidates = [[clamped(i, u_best[i] + d[i]) for i in range(p)] for d in offsets]
    values = list(mapper(objective, candidates))
    # The offsets the boards really got: an integer cell's value is rounded, a bound clamps.
    real = [[free[i].coordinate(u[i]) - free[i].coordinate(u_best[i]) for i in range(p)]
            for u in candidates]
    rows = [[0.0] * p] + real
    misfits = np.asarray([misfit] + values)
    pairs = [(i, j) for i in range(p) for j in range(i, p)]
    design = np.asarray([[1.0] + list(d) + [d[i] * d[j] for i, j in pairs] for d in rows])
    coefficients, *_ = np.linalg.lstsq(design, misfits, rcond=None)
    curvature = np.zeros((p, p))
    for (i, j), c in zip(pairs, coefficients[1 + p:]):
        if i == j:
            curvature[i, i] = c
        else:
            curvature[i, j] = curvature[j, i] = c / 2
    profiles = {parameter.name: {"offsets": [d[i] for d in rows], "misfits": misfits.tolist(),
                                 "log": parameter.log} for i, parameter in enumerate(free)}
    uncertainty = {}
    try:
        definite = bool(np.all(np.linalg.eigvalsh(curvature) > 0))
        covariance = variance * np.linalg.inv(curvature) if definite else None
    except np.linalg.LinAlgError:
        covariance = None
    if covariance is None:
        # No positive definite curvature (a valley along which two parameters trade off, or a
        # rugged misfit): each parameter's conditional uncertainty, the others held at the
        # optimum, which understates it where parameters are correlated.
        covariance = np.diag([variance / c if c > 0 else math.inf for c in np.diag(curvature)])
        profiles["conditional"] = True
    for i, parameter in enumerate(free):
        if not covariance[i, i] > 0 or not math.isfinite(covariance[i, i]):
            uncertainty[parameter.name] = math.inf
            continue
        du = math.sqrt(covariance[i, i])
        value = parameter.to_value(u_best[i])
        sigma = value * math.log(10) * du if parameter.log else du
        if parameter.integer:
            sigma = math.sqrt(sigma * sigma + 1 / 12)
        uncertainty[parameter.name] = sigma
    return uncertainty, profiles


def calibrate(data, parameters, base=None, mode=None, objective=None, client=None, seed=0,
              maxiter=30, popsize=8, polish=True, jobs=None, profile_points=3, noise=None,
              progress=None):
    """Fits free board parameters to measured data.

    Args:
        data: a pandas DataFrame of measured points: ``Elongation`` with ``Load_kG`` or
            ``Load_N`` (a load curve), ``LoadingRate_1_s`` (1/s) with ``Elongation`` (a rate
            table), or ``Temperature_K`` (K) with ``Elongation`` (a temperature table).
        parameters: each free parameter's name mapped to its bounds ``(low, high)`` or
            ``(low, high, "log")``, in the parameter's unit; integer cells are searched over
            integers (typed as integer texts).
        base: the other board parameters (name -> text or number), typed before the free ones;
            absent ones keep their defaults. Stop settings belong here (for example a
            ``CycleLimit`` of 200000 and an ``ElongationTarget`` of 100, so that every run ends
            by neck rate or neck strain).
        mode: a mode name ("none", "rate", "temperature", "mea") or None.
        objective: a function (measured, simulated) -> misfit over two float arrays, simulated
            NaN where not reached; default ``relative_squares``.
        client: a ``dask.distributed.Client`` to evaluate the candidates on a cluster; default
            local threads.
        seed: the optimiser's seed: the same seed and data give the same result.
        maxiter, popsize: differential evolution's generations and population factor (the
            population is popsize times the number of free parameters).
        polish: follow the global search with a bounded Powell search from its best point.
        jobs: local threads (default: the processors this process may use).
        profile_points: misfit evaluations on each side of the optimum along each parameter
            for the uncertainty (see below; the pairs' diagonal points come on top); 0 skips it.
        noise: the measurements' relative standard deviation where it is known (0.01 for 1 %);
            default: estimated from the best misfit as sqrt(S_min / (n - p)). With few points or
            a model that can follow the noise, the estimate is low: give it when you know it.
        progress: a function (evaluations, best misfit) called after every evaluation; default:
            a progress line on a terminal's standard error.

    Returns:
        a ``CalibrationResult``. Its ``uncertainty`` is each parameter's approximate standard
        uncertainty from the curvature of a least-squares parabola through a profile of the
        misfit along that parameter (the others at the optimum), with the noise variance
        estimated from the misfit itself (S_min / (n - p)) unless ``noise`` gives it; it assumes independent relative
        errors of equal size and ignores correlations between parameters.

    Ctrl+C stops the search cleanly: the result is then the best board seen so far, with
    ``interrupted`` True. Bad data or parameters raise one ``ValueError`` saying what is wrong.
    """
    from scipy.optimize import differential_evolution, minimize

    shape, abscissa, measured = _shape_of(data)
    free = _free_parameters(parameters)
    if noise is not None and not (isinstance(noise, numbers.Real) and noise > 0):
        raise ValueError(f"noise is a relative standard deviation > 0, not {noise!r}")
    if len(measured) < len(free):
        raise ValueError(f"{len(measured)} measured points cannot determine {len(free)} free "
                         "parameters")
    base_texts = _typed_board(base or {})
    for parameter in free:
        base_texts.pop(parameter.name, None)
    _, swept, _ = SHAPES[shape]
    if swept is not None and swept in {p.name for p in free}:
        raise ValueError(f"{swept} is set by each data point of a {shape.replace('_', ' ')}; it "
                         "cannot be a free parameter")
    if mode is not None:
        from ._program import MODES
        if mode not in MODES:
            raise ValueError(f"unknown mode {mode!r} (one of {', '.join(MODES)})")
    model = _Model(shape, abscissa, measured, base_texts, mode, objective or relative_squares)
    line = _ProgressLine() if progress is None else None
    target = _Objective(model, free, progress if progress is not None else line)
    mapper = _Map(jobs or len(os.sched_getaffinity(0)), client, target)
    bounds = [parameter.bounds() for parameter in free]
    integrality = [parameter.integer and not parameter.log for parameter in free]
    interrupted = False
    u_best = None
    try:
        try:
            search = differential_evolution(
                target, bounds, seed=seed, maxiter=maxiter, popsize=popsize, polish=False,
                workers=mapper, updating="deferred", init="latinhypercube", tol=1e-3,
                integrality=integrality if any(integrality) else None)
            u_best = list(search.x)
            if polish:
                local = minimize(target, u_best, method="Powell", bounds=bounds,
                                 options={"maxfev": 20 * len(free), "xtol": 1e-3, "ftol": 1e-4})
                if local.fun <= search.fun:
                    u_best = list(local.x)
        except KeyboardInterrupt:
            interrupted = True
        finally:
            if line is not None:
                line.erase()
        best_misfit, best_board = target.best
        if best_board is None:
            raise KeyboardInterrupt
        if u_best is not None:
            # Integer coordinates are rounded in the board: compare on the board itself.
            best_board = target.board(u_best)
            best_misfit = model.misfit(best_board)
            if target.best[0] < best_misfit:
                best_misfit, best_board = target.best
        coordinates = []
        for parameter in free:
            value = best_board[parameter.name]
            coordinates.append(math.log10(value) if parameter.log else float(value))
        uncertainty, profiles = {}, {}
        if profile_points > 0 and not interrupted:
            try:
                uncertainty, profiles = _curvature_uncertainty(
                    target, mapper, coordinates, best_misfit, free, profile_points,
                    len(measured) - len(free), noise)
            except KeyboardInterrupt:
                interrupted = True
        for parameter in free:
            uncertainty.setdefault(parameter.name, math.inf)
    finally:
        mapper.close()
    simulated = model.simulate(best_board)
    x_column, _, y_column = SHAPES[shape]
    comparison = pd.DataFrame({x_column: abscissa, "measured": measured, "simulated": simulated})
    fitted = {parameter.name: best_board[parameter.name] for parameter in free}
    run_parameters = dict(base_texts)
    run_parameters.update(_typed_board(fitted))
    run_file = {"format": "necksim-run/1", "decimal_separator": ".", "mode": mode or "none",
                "parameters": run_parameters}
    return CalibrationResult(parameters=fitted, misfit=best_misfit, evaluations=target.evaluations,
                             uncertainty=uncertainty, run_file=run_file, comparison=comparison,
                             shape=shape, interrupted=interrupted, profiles=profiles)
