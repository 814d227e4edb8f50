# SPDX-License-Identifier: GPL-3.0-or-later
"""chain.csv: a sampler's chain with the settings that made it, so that a later call continues it.

The first line is ``# necksim-chain/1`` and the settings as one line of JSON (walkers, steps
done, seed, the free parameters with their bounds and scales, the noise the likelihood rests
on); then a CSV table of one row per walker and step: ``step`` (0 is the start), ``walker``, each
free parameter's continuous value in its unit (an integer cell is run at its rounded value), then
``noise`` (the relative measurement noise) where it is sampled, and ``log_posterior``. Values
are written with 17 significant digits, so a chain read back is the chain written.
"""

import io
import json
import math

import numpy as np

from . import _necksim
from .calibration_data import quoted

FORMAT = "necksim-chain/1"
#: A chain file larger than this is refused before it is parsed (bytes).
MAX_BYTES = 256 << 20


def columns(free, noise_free):
    return [parameter.name for parameter in free] + (["noise"] if noise_free else [])


def _values(free, positions):
    """Search coordinates to values: 10^u on a log scale and for the noise."""
    values = np.array(positions, dtype=float, copy=True)
    for i in range(values.shape[-1]):
        if i >= len(free) or free[i].log:
            values[..., i] = 10.0 ** values[..., i]
    return values


def _coordinates(free, values):
    positions = np.array(values, dtype=float, copy=True)
    for i in range(positions.shape[-1]):
        if i >= len(free) or free[i].log:
            positions[..., i] = np.log10(positions[..., i])
    return positions


def write_chain(path, settings, free, positions, log_probs):
    """Writes the chain (steps + 1) x walkers x dimensions in search coordinates, atomically."""
    names = columns(free, positions.shape[2] > len(free))
    values = _values(free, positions)
    out = io.StringIO()
    out.write(f"# {FORMAT} {json.dumps(settings, sort_keys=True)}\n")
    out.write(",".join(["step", "walker", *names, "log_posterior"]) + "\n")
    for step in range(values.shape[0]):
        for walker in range(values.shape[1]):
            row = [f"{x:.17g}" for x in values[step, walker]]
            out.write(f"{step},{walker},{','.join(row)},{log_probs[step, walker]:.17g}\n")
    _necksim.write_file(str(path), out.getvalue().encode("utf-8"))


def read_chain(path, free, noise_free):
    """(settings, positions, log posteriors) of a chain file written for the same free
    parameters and noise; anything else is one ValueError."""
    try:
        with open(path, "rb") as stream:
            raw = stream.read(MAX_BYTES + 1)
    except OSError as error:
        raise ValueError(f"cannot read the chain {quoted(path)}: {error.strerror}") from None
    if len(raw) > MAX_BYTES:
        raise ValueError(f"the chain {quoted(path)} is larger than {MAX_BYTES >> 20} MiB")
    try:
        text = raw.decode("utf-8")
        head, table = text.split("\n", 1)
        if not head.startswith(f"# {FORMAT} "):
            raise ValueError
        settings = json.loads(head[len(FORMAT) + 3:])
        lines = table.splitlines()
        names = columns(free, noise_free)
        if lines[0].split(",") != ["step", "walker", *names, "log_posterior"]:
            raise LookupError
        rows = np.array([[float(x) for x in line.split(",")] for line in lines[1:]], dtype=float)
        walkers = int(settings["walkers"])
        steps = len(rows) // walkers
        if walkers < 1 or len(rows) != steps * walkers or steps < 1 or \
                not np.array_equal(rows[:, 1], np.tile(np.arange(walkers), steps)) or \
                not np.all(np.isfinite(rows[:, 2:-1])):
            raise ValueError
    except LookupError:
        raise ValueError(f"the chain {quoted(path)} is of other free parameters (its columns "
                         f"are not step, walker, {', '.join(names)}, log_posterior)") from None
    except (UnicodeDecodeError, ValueError, KeyError, TypeError, IndexError, RecursionError):
        raise ValueError(f"{quoted(path)} is not a {FORMAT} chain file") from None
    for parameter, given in zip(free, settings.get("parameters", [])):
        if [given.get("low"), given.get("high"), given.get("log")] != \
                [parameter.low, parameter.high, parameter.log]:
            raise ValueError(f"the chain {quoted(path)} has other bounds for {parameter.name}")
    values = rows[:, 2:-1].reshape(steps, walkers, -1)
    if np.any(values <= 0) and (noise_free or any(p.log for p in free)):
        positive = [i for i, p in enumerate(free) if p.log] + ([len(free)] if noise_free else [])
        if np.any(values[..., positive] <= 0):
            raise ValueError(f"{quoted(path)} is not a {FORMAT} chain file")
    log_probs = rows[:, -1].reshape(steps, walkers)
    return settings, _coordinates(free, values), np.where(np.isnan(log_probs), -math.inf,
                                                           log_probs)
