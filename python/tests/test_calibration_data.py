# SPDX-License-Identifier: GPL-3.0-or-later
"""The calibration's measured-data reader: a table of hostile files, each refused with one short
line; the shapes it accepts (replicates, weights, newtons); and a random mutation test from a
fixed seed, in which every mutant is either read or refused with one short line, never anything
else."""

import random

import numpy as np
import pandas as pd
import pytest

from necksim.calibration_data import (MAX_FILE_BYTES, MAX_ROWS, NEWTON_PER_KG, parse_measured,
                                      read_measured)
from necksim.calibration_model import WeightedSquares

RATES = b"LoadingRate_1_s,Elongation\n0.3,0.50\n0.6,0.48\n1.1,0.50\n2.0,0.48\n4.0,0.42\n"
CURVE = b"Elongation,Load_kG\n0.02,1258.3\n0.05,1228.2\n0.1,1196.7\n0.2,1169.7\n0.3,1141.1\n"
LONGEST_MESSAGE = 400

HOSTILE = [
    ("empty", b"", "is empty"),
    ("blank lines", b"\n\n  \n", "is empty"),
    ("header only", b"LoadingRate_1_s,Elongation\n", "no measured points"),
    ("text in a number", b"LoadingRate_1_s,Elongation\n0.3,abc\n", "row 1: 'abc' is not a number"),
    ("NaN", b"LoadingRate_1_s,Elongation\n0.3,nan\n", "'nan' is not a number"),
    ("empty cell", b"LoadingRate_1_s,Elongation\n0.3,\n", "not a finite number"),
    ("infinite", b"LoadingRate_1_s,Elongation\n0.3,inf\n", "not a finite number"),
    ("unknown columns", b"Strain,Stress\n0.1,2\n", "needs the columns"),
    ("unknown load unit", b"Elongation,Load_MPa\n0.1,2\n", "unknown load unit"),
    ("duplicate row", b"LoadingRate_1_s,Elongation\n0.3,0.5\n0.6,0.4\n0.3,0.5\n",
     "row 3 repeats row 1"),
    ("negative elongation in a table", b"LoadingRate_1_s,Elongation\n0.3,-0.5\n",
     "an elongation cannot be negative"),
    ("negative elongation in a curve", b"Elongation,Load_kG\n-0.01,100\n0.1,120\n",
     "an elongation cannot be negative"),
    ("rate and temperature", b"LoadingRate_1_s,Temperature_K,Elongation\n0.3,300,0.5\n",
     "both LoadingRate_1_s and Temperature_K"),
    ("kG and N", b"Elongation,Load_kG,Load_N\n0.1,100,980.665\n", "both Load_kG and Load_N"),
    ("zero rate", b"LoadingRate_1_s,Elongation\n0,0.5\n", "must be above 0"),
    ("zero measured value", b"LoadingRate_1_s,Elongation\n0.3,0\n", "a measured value of 0"),
    ("zero weight", b"LoadingRate_1_s,Elongation,Weight\n0.3,0.5,0\n", "a weight must be above 0"),
    ("text weight", b"LoadingRate_1_s,Elongation,Weight\n0.3,0.5,two\n", "Weight, row 1"),
    ("column twice", b"LoadingRate_1_s,Elongation,Elongation\n0.3,0.5,0.5\n", "given twice"),
    ("nameless column", b"LoadingRate_1_s,,Elongation\n0.3,1,0.5\n", "has no name"),
    ("ragged row", b"LoadingRate_1_s,Elongation\n0.3,0.5,7,8\n", "not a CSV table"),
    ("unclosed quote", b'LoadingRate_1_s,Elongation\n"0.3,0.5\n', "not a CSV table"),
    ("not UTF-8", b"LoadingRate_1_s,Elongation\n0.3,\xff\n", "not UTF-8 text (byte 32)"),
    ("NUL", b"LoadingRate_1_s,Elongation\n0.3,0\x005\n", "holds a NUL character"),
    ("binary", bytes(range(256)) * 4, "not UTF-8"),
    ("a million digits", b"LoadingRate_1_s,Elongation\n0.3," + b"9" * 1_000_000 + b"\n",
     "field larger than field limit"),
    ("a long number", b"LoadingRate_1_s,Elongation\n0.3," + b"9" * 400 + b"\n",
     "(400 characters) is not a number"),
    ("a long text", b"LoadingRate_1_s,Elongation\n0.3," + b"x" * 100_000 + b"\n",
     "(100000 characters)"),
    ("too many rows", b"LoadingRate_1_s,Elongation\n" + b"1,1\n" * (MAX_ROWS + 1),
     f"at most {MAX_ROWS} are read"),
    ("too large", b"Elongation,Load_kG\n" + b"1" * (MAX_FILE_BYTES + 1), "larger than"),
]


def one_short_line(error):
    message = str(error.value)
    assert "\n" not in message and "\r" not in message, message[:200]
    assert len(message) <= LONGEST_MESSAGE, message[:200]
    return message


@pytest.mark.parametrize("raw, message", [(r, m) for _, r, m in HOSTILE],
                         ids=[name for name, _, _ in HOSTILE])
def test_a_hostile_file_is_refused_with_one_short_line(raw, message):
    with pytest.raises(ValueError) as error:
        parse_measured(raw, "data.csv")
    assert message in one_short_line(error)
    assert str(error.value).startswith("'data.csv'")


def test_a_missing_file_is_named():
    with pytest.raises(ValueError, match="cannot read '/nonexistent/data.csv': No such file"):
        read_measured("/nonexistent/data.csv")


def test_replicates_keep_their_own_rows_and_weights_count():
    raw = (b"LoadingRate_1_s,Elongation,Weight,Specimen\n0.3,0.50,1,A\n0.3,0.52,1,B\n"
           b"1.1,0.48,2,A\n")
    data = parse_measured(raw)
    assert data.shape == "rate_table" and data.rows == 3 and data.replicated
    assert list(data.conditions) == [0.3, 1.1]
    assert list(data.condition_of_row) == [0, 0, 1]
    # Each replicate is compared with the one simulated value of its condition, weighted.
    simulated = np.array([0.51, 0.51, 0.49])
    expected = (0.01 / 0.5) ** 2 + (0.01 / 0.52) ** 2 + 2 * (0.01 / 0.48) ** 2
    assert WeightedSquares(data.weight)(data.y, simulated) == pytest.approx(expected)
    absolute = WeightedSquares(data.weight, absolute=True)(data.y, simulated)
    assert absolute == pytest.approx(0.01 ** 2 * 4)


def test_newtons_are_read_as_kilograms_force_and_a_results_table_reads():
    data = parse_measured(b"Elongation,Load_N\n0.1,980.665\n0.2,1961.33\n")
    assert data.shape == "load_curve" and data.newton
    assert data.y == pytest.approx([100.0, 200.0])
    assert NEWTON_PER_KG == 9.80665
    # A results table's other columns (text included) are carried by, not refused.
    table = pd.DataFrame({"LoadingRate_1_s": [0.3, 0.6], "Elongation": [0.5, 0.48],
                          "StopCode": ["neck_rate", "neck_strain"], "Repeat": [1, 1]})
    assert parse_measured(table.to_csv(index=False).encode()).shape == "rate_table"


def mutants(seed, count):
    """Mutations of the two valid files: bytes flipped, inserted, deleted, lines repeated or
    dropped, the file cut short, hostile fragments spliced in."""
    fragments = [b",", b"\n", b'"', b"nan", b"-", b"1e999", b"\x00", b"\xff", b"Load_N",
                 b"Temperature_K", b"Weight", b"\r\n", b"  ", b"0", b"e", b";"]
    rng = random.Random(seed)
    for _ in range(count):
        raw = bytearray(rng.choice([RATES, CURVE]))
        for _ in range(rng.randint(1, 4)):
            kind = rng.randrange(6)
            at = rng.randrange(len(raw) + 1)
            if kind == 0 and raw:
                raw[min(at, len(raw) - 1)] = rng.randrange(256)
            elif kind == 1:
                raw[at:at] = rng.choice(fragments)
            elif kind == 2:
                del raw[at:at + rng.randint(1, 8)]
            elif kind == 3:
                lines = raw.split(b"\n")
                line = rng.randrange(len(lines))
                lines.insert(line, lines[line])
                raw = bytearray(b"\n".join(lines))
            elif kind == 4:
                lines = raw.split(b"\n")
                del lines[rng.randrange(len(lines))]
                raw = bytearray(b"\n".join(lines))
            else:
                raw = raw[:at]
        yield bytes(raw)


def test_random_mutants_are_read_or_refused_with_one_short_line():
    read = refused = 0
    for raw in mutants(seed=2029, count=600):
        try:
            data = parse_measured(raw, "mutant.csv")
        except ValueError as error:
            message = str(error)
            assert "\n" not in message and len(message) <= LONGEST_MESSAGE, (raw, message)
            refused += 1
        else:
            assert data.rows >= 1 and np.all(np.isfinite(data.y)) and np.all(data.weight > 0)
            read += 1
    # Both outcomes occur: the mutations neither all break the files nor all leave them whole.
    assert read > 20 and refused > 20, (read, refused)
