# SPDX-License-Identifier: GPL-3.0-or-later
"""The calibration's measured data: a table checked once, before anything runs.

Three shapes, told apart by their column names (those of the results table):

* a load curve: ``Elongation`` (relative units, >= 0) and ``Load_kG`` or ``Load_N`` (one of them;
  1 kG = 9.80665 N, kept in kG from here on);
* a rate table: ``LoadingRate_1_s`` (1/s, > 0) and ``Elongation`` (> 0);
* a temperature table: ``Temperature_K`` (K, > 0) and ``Elongation`` (> 0).

Optional columns: ``Weight`` (> 0: a row of weight w counts w times in the misfit, as the mean
of w specimens would; default 1) and ``Specimen`` (a label, any text: which specimen a row comes
from; it is only carried along). Several rows with the same abscissa are replicates (several
specimens of one condition): each keeps its own residual, none is averaged away. Other columns
(a results table's ``StopCode``, ``PeakLoad_kG`` …) are ignored.

Everything wrong is one ``ValueError`` whose message is a single line of bounded length.
"""

import csv
import io
import math
import os
from dataclasses import dataclass

import numpy as np
import pandas as pd

from . import _necksim

NEWTON_PER_KG = _necksim.newtons_per_kilogram_force

#: The three data shapes: name -> (abscissa column, the parameter it sets or None, ordinate).
SHAPES = {
    "load_curve": ("Elongation", None, "Load_kG"),
    "rate_table": ("LoadingRate_1_s", "LoadingRate", "Elongation"),
    "temperature_table": ("Temperature_K", "BaseTemperature", "Elongation"),
}

#: A measured-data file larger than this is refused before it is parsed (bytes).
MAX_FILE_BYTES = 16 << 20
#: At most this many measured rows.
MAX_ROWS = 100_000
#: A bad value is quoted with at most this many characters.
QUOTE = 60


def quoted(value):
    """A value for a one-line message: repr'd, control characters escaped by repr, cut to QUOTE
    characters with its length said."""
    text = repr(str(value))
    if len(text) > QUOTE:
        return f"{text[:QUOTE]}… ({len(str(value))} characters)"
    return text


@dataclass(frozen=True)
class Measured:
    """Checked measured data: the shape, the abscissa and ordinate (float arrays, the ordinate
    in kG for a load curve), each row's weight, and the distinct abscissae with each row's index
    into them (a rate or temperature table runs once per distinct abscissa)."""

    shape: str
    x: np.ndarray
    y: np.ndarray
    weight: np.ndarray
    conditions: np.ndarray
    condition_of_row: np.ndarray
    newton: bool = False

    @property
    def rows(self):
        return len(self.y)

    @property
    def replicated(self):
        return len(self.conditions) < len(self.y)


def _numbers(data, column):
    """A column as floats; text in it is refused with the row it is in."""
    values = data[column]
    converted = pd.to_numeric(values, errors="coerce")
    bad = converted.isna() & values.notna()
    if bad.any():
        row = int(np.flatnonzero(bad.to_numpy())[0])
        raise ValueError(f"column {column}, row {row + 1}: {quoted(values.iloc[row])} is not a "
                         "number")
    result = converted.to_numpy(dtype=float)
    if not np.all(np.isfinite(result)):
        row = int(np.flatnonzero(~np.isfinite(result))[0])
        raise ValueError(f"column {column}, row {row + 1} holds a value that is not a finite "
                         "number (empty, NaN or infinite)")
    return result


def _shape(columns):
    rate, temperature = "LoadingRate_1_s" in columns, "Temperature_K" in columns
    if rate and temperature:
        raise ValueError("the data has both LoadingRate_1_s and Temperature_K: a table varies "
                         "one of them (set the other in the base board); drop one column")
    if "Load_kG" in columns and "Load_N" in columns:
        raise ValueError("the data has both Load_kG and Load_N: give the load in one unit")
    if "Elongation" in columns:
        if rate:
            return "rate_table"
        if temperature:
            return "temperature_table"
        if "Load_kG" in columns or "Load_N" in columns:
            return "load_curve"
        loads = sorted(c for c in columns if c.startswith("Load_"))
        if loads:
            raise ValueError(f"unknown load unit in column {quoted(loads[0])} (use Load_kG or "
                             "Load_N)")
    shown = ", ".join(quoted(c) for c in sorted(columns)[:8])
    more = f" and {len(columns) - 8} more" if len(columns) > 8 else ""
    raise ValueError(
        "data needs the columns Elongation and Load_kG (or Load_N) for a load curve, "
        "LoadingRate_1_s and Elongation for a rate table, or Temperature_K and Elongation "
        f"for a temperature table; it has [{shown}{more}]")


def measured_data(data):
    """Checks a DataFrame of measured points and returns it as ``Measured``; ValueError (one
    line) for anything a fit cannot use."""
    if not isinstance(data, pd.DataFrame):
        raise ValueError("data must be a pandas DataFrame of measured points")
    columns = [str(c) for c in data.columns]
    if len(set(columns)) != len(columns):
        twice = next(c for c in columns if columns.count(c) > 1)
        raise ValueError(f"the column {quoted(twice)} is given twice")
    data = data.set_axis(columns, axis=1)
    shape = _shape(set(columns))
    if len(data) == 0:
        raise ValueError("the data has no measured points (only a header, or nothing)")
    if len(data) > MAX_ROWS:
        raise ValueError(f"the data has {len(data)} rows; at most {MAX_ROWS} are read")
    x_column, _, y_column = SHAPES[shape]
    newton = shape == "load_curve" and "Load_N" in columns
    x = _numbers(data, x_column)
    y = _numbers(data, "Load_N" if newton else y_column)
    if newton:
        y = y / NEWTON_PER_KG
    weight = _numbers(data, "Weight") if "Weight" in columns else np.ones(len(y))
    if np.any(weight <= 0):
        row = int(np.flatnonzero(weight <= 0)[0])
        raise ValueError(f"column Weight, row {row + 1}: a weight must be above 0")
    elongation = x if shape == "load_curve" else y
    if np.any(elongation < 0):
        row = int(np.flatnonzero(elongation < 0)[0])
        raise ValueError(f"column Elongation, row {row + 1}: an elongation cannot be negative")
    if np.any(y == 0):
        row = int(np.flatnonzero(y == 0)[0])
        raise ValueError(f"row {row + 1}: a measured value of 0 has no relative residual; drop "
                         "that point")
    if shape != "load_curve" and np.any(x <= 0):
        row = int(np.flatnonzero(x <= 0)[0])
        raise ValueError(f"column {x_column}, row {row + 1}: must be above 0")
    pairs = pd.DataFrame({"x": x, "y": y}).duplicated()
    if pairs.any():
        row = int(np.flatnonzero(pairs.to_numpy())[0])
        first = int(np.flatnonzero((x == x[row]) & (y == y[row]))[0])
        raise ValueError(f"row {row + 1} repeats row {first + 1} ({x_column} {x[row]:.6g}, "
                         f"measured {y[row]:.6g}); drop the copy, or give its specimen a Weight "
                         "of 2")
    conditions, condition_of_row = np.unique(x, return_inverse=True)
    return Measured(shape, x, y, weight, conditions, condition_of_row, newton)


def read_measured(path):
    """Reads and checks a CSV file of measured points (at most MAX_FILE_BYTES, UTF-8)."""
    try:
        with open(path, "rb") as stream:
            raw = stream.read(MAX_FILE_BYTES + 1)
    except OSError as error:
        raise ValueError(f"cannot read {quoted(os.fspath(path))}: {error.strerror}") from None
    return parse_measured(raw, os.fspath(path))


def parse_measured(raw, name="data"):
    """Parses the bytes of a measured-data CSV file and checks them (see ``measured_data``)."""
    if len(raw) > MAX_FILE_BYTES:
        raise ValueError(f"{quoted(name)} is larger than a measured-data file may be "
                         f"({MAX_FILE_BYTES >> 20} MiB)")
    try:
        text = raw.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        raise ValueError(f"{quoted(name)} is not UTF-8 text (byte {error.start + 1})") from None
    if "\0" in text:
        raise ValueError(f"{quoted(name)} holds a NUL character (byte "
                         f"{len(text[:text.index(chr(0))].encode()) + 1}): not a CSV text file")
    if not text.strip():
        raise ValueError(f"{quoted(name)} is empty: it needs a header line and measured points")
    try:
        rows = list(csv.reader(io.StringIO(text, newline=""), strict=True,
                               skipinitialspace=True))
    except csv.Error as error:
        raise ValueError(f"{quoted(name)} is not a CSV table: {error}") from None
    rows = [row for row in rows if any(cell.strip() for cell in row)]
    header = [cell.strip() for cell in rows[0]]
    if not all(header):
        raise ValueError(f"{quoted(name)}: a column has no name in the header line")
    for number, row in enumerate(rows[1:], start=2):
        if len(row) != len(header):
            raise ValueError(f"{quoted(name)} is not a CSV table: line {number} has {len(row)} "
                             f"fields, the header {len(header)}")
    if len(set(header)) != len(header):
        twice = next(c for c in header if header.count(c) > 1)
        raise ValueError(f"{quoted(name)}: the column {quoted(twice)} is given twice")
    # Empty cells become NaN, refused by name in measured_data, not read as 0.
    data = pd.DataFrame(rows[1:], columns=header, dtype=object).replace("", math.nan)
    try:
        return measured_data(data)
    except ValueError as error:
        raise ValueError(f"{quoted(name)}: {error}") from None
