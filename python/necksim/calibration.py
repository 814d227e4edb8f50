# SPDX-License-Identifier: GPL-3.0-or-later
"""Calibration: the board parameters that make the simulator agree with a measured test.

``calibrate(data, parameters, ...)`` searches the free parameters within their bounds with a
derivative-free global optimiser (SciPy's differential evolution, then a bounded Powell polish),
then gives every free parameter a 95 % interval by one method: a quadratic form of the misfit
around the optimum, or a profile of the misfit where that form is ill-conditioned or the
parameter is an integer cell (see ``necksim.calibration_intervals``). The model is chaotic under
last-bit changes of its inputs, so its misfit is not a smooth function of the parameters: nothing
uses gradients, and the model's own noise is measured (replicates of the best board under
perturbations far below any measurement's precision) and counted beside the measurement noise.

The measured data (a load curve, a rate table or a temperature table, with optional weights and
replicate specimens) is described in ``necksim.calibration_data``. The default misfit is the
weighted sum of squared relative residuals, sum(w ((simulated - measured) / measured)^2), in the
measured unit instead for an absolute noise; a measured point the simulation does not reach
counts as a relative residual of 1.
"""

import io
import json
import math
import numbers
import os
from dataclasses import dataclass, field

import numpy as np
import pandas as pd

from . import _necksim
from ._program import PARAMETERS, nearest_name, typed_text
from .calibration_intervals import Free
from .calibration_model import relative_squares

__all__ = ["CalibrationResult", "METHOD", "calibrate", "relative_squares"]

#: The method of the intervals, as calibration.json names it.
METHOD = ("95 % intervals from a quadratic form of the misfit (covariance sigma^2 C^-1), or from "
          "a profile of the misfit where the form is ill-conditioned or the parameter an integer; "
          "sigma^2 the measurement noise squared (given, or estimated with n - p degrees of "
          "freedom) plus the model's own noise squared")

#: The model's own noise: the best board run again with the loading rate (a table's swept value)
#: changed by these relative amounts, each far below any measurement's precision.
PERTURBATION = 1e-12


def _positive_int(name, value, allow_zero=False):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral) or \
            value < (0 if allow_zero else 1):
        raise ValueError(f"{name} must be a whole number {'>= 0' if allow_zero else '>= 1'}, "
                         f"not {value!r}")
    return int(value)


def parse_noise(noise):
    """(sigma, absolute) of ``noise``: None; a relative standard deviation > 0 (0.01 for 1 %);
    or (sigma, "relative" | "absolute"), an absolute one in the measured column's unit."""
    if noise is None:
        return None, False
    kind = "relative"
    if isinstance(noise, (tuple, list)) and len(noise) == 2:
        noise, kind = noise
    if kind not in ("relative", "absolute") or isinstance(noise, bool) or \
            not isinstance(noise, numbers.Real) or not (math.isfinite(noise) and noise > 0):
        raise ValueError("noise is a standard deviation > 0: relative (0.01 for 1 %) or "
                         f"(SIGMA, 'absolute') in the measured unit, not {noise!r}")
    return float(noise), kind == "absolute"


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
        free.append(Free(name, low, high, scale == "log", integer))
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


class _Replicate:
    """The best board's simulated values with the loading rate changed by a relative amount, a
    mapped function (see ``necksim.calibration_model.evaluate``; picklable for Dask)."""

    def __init__(self, board):
        self.board = board

    def request(self, item):
        return self.board, item[0]

    def value(self, item, simulated):
        return simulated


def _model_noise(model, board, mapper, replicates, residuals, weight):
    """(the model's own noise per unit weight, the replicates' mean misfit, its standard
    deviation): the pooled scatter of the residuals of the best board and its replicates (sample
    variance of each row, weighted mean over rows), and the misfit of the best board as it comes
    out on average, not as the search's luckiest evaluation of it."""
    if replicates < 1:
        return 0.0, None, 0.0
    runs = mapper(_Replicate(board), [[k * PERTURBATION] for k in range(replicates + 1)],
                  record=False)
    stacked = np.asarray([residuals(model.measured.y, simulated) for simulated in runs])
    variance = stacked.var(axis=0, ddof=1)
    misfits = [model.objective(model.measured.y, simulated) for simulated in runs]
    return (math.sqrt(float((weight * variance).sum() / len(variance))), float(np.mean(misfits)),
            float(np.std(misfits, ddof=1)))


@dataclass
class CalibrationResult:
    """What ``calibrate`` found.

    Attributes:
        parameters: the best value of every free parameter (an int for an integer cell).
        misfit: the misfit of the best board (see ``calibrate``).
        evaluations: how many candidate boards were simulated (each one run per distinct
            measured rate or temperature for a table, one run for a load curve).
        interval95: each parameter's 95 % interval [low, high] in its unit, or None where none
            could be given (no degrees of freedom left and no noise given).
        interval_method: each interval's method, "quadratic" or "profile" ("none" without one).
        interval_notes: what limits each interval (an integer cell, an ill-conditioned form,
            the search bound reached), a list of sentences.
        uncertainty: each parameter's standard uncertainty in its unit: from the quadratic form,
            or the profile interval's half width over the same quantile; ``inf`` only where no
            interval could be given.
        noise: the noise the intervals rest on: "sigma" (combined, per unit weight), "measured"
            (given or estimated), "estimated" (bool), "degrees_of_freedom", "model" (the model's
            own noise), "replicates", "unit" ("relative", "kG" or "N").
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
    interval95: dict = field(default_factory=dict)
    interval_method: dict = field(default_factory=dict)
    interval_notes: dict = field(default_factory=dict)
    noise: dict = field(default_factory=dict)
    method: str = METHOD

    def expanded_uncertainty(self, coverage=2.0):
        """The uncertainty times a coverage factor (2: an interval of about 95 %)."""
        return {name: coverage * sigma for name, sigma in self.uncertainty.items()}

    def to_json(self):
        """The result as a JSON-ready dict (the comparison as a list of rows)."""
        def finite(v):
            return None if not math.isfinite(v) else v
        methods = set(self.interval_method.values())
        return {
            "format": "necksim-calibration/1",
            "shape": self.shape,
            "parameters": self.parameters,
            "uncertainty": {k: finite(v) for k, v in self.uncertainty.items()},
            "expanded_uncertainty_k2": {k: finite(v)
                                        for k, v in self.expanded_uncertainty().items()},
            "uncertainty_method": (" and ".join(sorted(methods)) or "none"),
            "method": self.method,
            "interval95": self.interval95,
            "interval_method": self.interval_method,
            "interval_notes": self.interval_notes,
            "noise": {k: (finite(v) if isinstance(v, float) else v)
                      for k, v in self.noise.items()},
            "misfit": self.misfit,
            "evaluations": self.evaluations,
            "interrupted": self.interrupted,
            "run_file": self.run_file,
            "comparison": json.loads(self.comparison.to_json(orient="records")),
        }

    def plot(self, ax=None):
        """Measured points and the simulated curve or values of the best board, overlaid, with
        the quantities and units on the axes. Returns the matplotlib Axes."""
        if ax is None:
            import matplotlib.pyplot as plt
            _, ax = plt.subplots(figsize=(6.4, 4.4))
        x_column = self.comparison.columns[0]
        measured = self.comparison["measured"]
        simulated = self.comparison["simulated"]
        labels = {
            "Elongation": "elongation, relative units",
            "LoadingRate_1_s": "loading rate, 1/s",
            "Temperature_K": "temperature, K",
        }
        y_label = "load, kG" if self.shape == "load_curve" else "elongation at the end of the run"
        order = self.comparison[x_column].argsort(kind="stable").to_numpy()
        style = "-" if self.shape == "load_curve" else "s-"
        ax.plot(self.comparison[x_column].to_numpy()[order], simulated.to_numpy()[order], style,
                label="simulated (best board)")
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
        picture = io.BytesIO()
        figure.savefig(picture, format="png")
        _necksim.write_file(os.path.join(directory, "overlay.png"), picture.getvalue())
        plt.close(figure)


def _write_json(path, value):
    text = json.dumps(value, ensure_ascii=False, indent=2) + "\n"
    _necksim.write_file(os.fspath(path), text.encode("utf-8"))


from .calibration_fit import calibrate  # noqa: E402  (the fit uses the result class above)
