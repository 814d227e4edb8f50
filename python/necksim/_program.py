# SPDX-License-Identifier: GPL-3.0-or-later
"""The Program class: one simulator program, as one batch run of ``necksim`` holds it."""

import errno
import json
import math
import numbers
import os
import warnings

from . import _necksim
from ._records import PressRecord, Record

#: The value cells of the board, in board order: name -> dict(name, column, row, integer,
#: caption, default, unit, range, meaning).
PARAMETERS = {cell["name"]: cell for cell in _necksim.board_cells()}

MODES = tuple(name for name, _ in _necksim.modes())
_MODE_INDEX = dict(_necksim.modes())
_MODE_NAME = {index: name for name, index in _necksim.modes()}

# The batch interface's command names ("profile" is the heterogeneity command's other name), the
# charts and the board's size, as the compiled core has them.
_COMMANDS = dict(_necksim.commands())
CHARTS = _necksim.charts
#: The number of series of each chart, by chart name, from the charts' tables.
SERIES_COUNTS = dict(zip(_necksim.charts, _necksim.series_counts))
BOARD_COLUMNS = _necksim.board_columns
BOARD_ROWS = _necksim.board_rows


class NeckRateWarning(UserWarning):
    """An Execute press whose NeckRateLimit the neck can never reach: the rate rule keeps every
    section's strain rate below 1.05 × SectionCount times the loading rate (exactly the loading
    rate with one section), so no repeat of that press stops by ``neck_rate``. The run still
    runs; it ends by another stop test. ``necksim --summary`` prints the same text."""


def nearest_name(name, names):
    """The name of ``names`` closest to ``name`` (edit distance, a difference of case counting
    half; the first on a tie), as the batch interface's "did you mean" chooses it."""
    return _necksim.nearest_name(name, [str(candidate) for candidate in names])


def _unknown(kind, name, names):
    nearest = (_necksim.nearest_parameter_name(name) if names is PARAMETERS
               else nearest_name(name, names))
    return KeyError(f"unknown {kind} {name!r} (did you mean {nearest!r}?)")


def cell_address(key):
    """The (column, row) of a parameter name or of a (column, row) pair: columns 1 to 4, rows 0
    to 11, as ``--set C,R=TEXT`` takes them. An unknown name raises KeyError naming the nearest
    name; a cell outside the board ValueError."""
    if isinstance(key, str):
        cell = PARAMETERS.get(key)
        if cell is None:
            raise _unknown("parameter", key, PARAMETERS)
        return cell["column"], cell["row"]
    if isinstance(key, tuple) and len(key) == 2 and all(
            isinstance(part, numbers.Integral) and not isinstance(part, bool) for part in key):
        column, row = int(key[0]), int(key[1])
        if not (1 <= column < BOARD_COLUMNS and 0 <= row < BOARD_ROWS):
            raise ValueError(f"cell {(column, row)} is outside columns 1 to {BOARD_COLUMNS - 1} "
                             f"and rows 0 to {BOARD_ROWS - 1}")
        return column, row
    raise TypeError(f"a cell is a parameter name or a (column, row) pair, not {key!r}")


_INTEGER_CELLS = {(cell["column"], cell["row"]) for cell in PARAMETERS.values() if cell["integer"]}


def typed_text(value, address, decimal_separator="."):
    """The text typed into the cell at ``address`` for ``value``: a text as it is, an int as its
    digits, a float as its shortest round-trip text with ``decimal_separator`` (an integral float
    into an integer cell as its digits). A bool is a TypeError, a float that is not finite a
    ValueError."""
    if isinstance(value, str):
        return checked_text(value)
    if isinstance(value, bool) or type(value).__name__ == "bool_":
        raise TypeError(f"a board value is a text or a number, not the bool {value!r}")
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        number = float(value)
        if not math.isfinite(number):
            raise ValueError(f"a board value must be finite, not {number!r}")
        if address in _INTEGER_CELLS and number.is_integer():
            return str(int(number))
        return _necksim.shortest_double(number).replace(".", decimal_separator)
    raise TypeError(f"a board value is a text or a number, not {type(value).__name__}")


def checked_text(text):
    """``text`` when it can be typed into the board, which keeps UTF-8: a str holding a lone
    surrogate (``"\\udcff"``, as os.fsdecode makes of a byte that is not UTF-8) is a ValueError, as
    ``--set`` refuses such a text."""
    try:
        text.encode("utf-8")
    except UnicodeEncodeError as error:
        raise ValueError(f"the text is not valid UTF-8 (a lone surrogate "
                         f"{text[error.start]!r} at index {error.start})") from None
    return text


def _integer(value, what):
    """``value`` as an int: an int (not a bool) else TypeError, checked before anything is handed
    to the compiled module, whose C ints would refuse 2**70 with a message of its own."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{what} is an int, not {type(value).__name__}")
    return int(value)


def mode_index(mode):
    """The selector index of a mode name ("none", "rate", "temperature", "mea"); None is
    "none". Anything else raises ValueError."""
    if mode is None:
        return -1
    if not isinstance(mode, str) or mode not in _MODE_INDEX:
        raise ValueError(f"unknown mode {mode!r} ({', '.join(MODES)})")
    return _MODE_INDEX[mode]


def _frame(columns):
    """A DataFrame of [(name, unit, numpy array)] columns, the units in attrs["units"]."""
    import pandas as pd

    frame = pd.DataFrame({name: values for name, _, values in columns}, copy=False)
    frame.attrs["units"] = {name: unit for name, unit, _ in columns if unit}
    return frame


class Program:
    """One simulator program, set up exactly as a batch run of ``necksim`` sets up its own.

    ``Program(decimal_separator=".")`` writes the board's defaults with that separator ('.' or
    ','); options then apply in the order they are called, as the batch options do::

        p = necksim.Program()
        p.set("LoadingRate", 2.2)          # or p.set((1, 3), "2.2")
        p.mode = "rate"
        for command in ("heterogeneity", "curve", "execute"):
            record = p.press(command)
        x, y = p.series("Chart3", 0)

    The numbers are those of the batch interface bit for bit. A press runs with the interpreter
    lock released, so threads run presses of different programs in parallel; a program is used
    by one thread at a time (another thread's call waits). Ctrl+C ends a long press at the end of
    its cycle and raises KeyboardInterrupt (the press stays recorded without an error, its
    current repeat ending with the stop text "Расчёт прерван пользователем")."""

    def __init__(self, decimal_separator="."):
        if not isinstance(decimal_separator, str):
            raise TypeError("decimal_separator is '.' or ','")
        if decimal_separator not in (".", ","):
            raise ValueError(f"decimal_separator is '.' or ',', not {decimal_separator!r}")
        self._core = _necksim.Program(decimal_separator)
        # The calls that made this program, as Python text: a saved state's command_line.
        self._calls = [f"Program(decimal_separator={decimal_separator!r})"]

    @property
    def decimal_separator(self):
        """The separator the board's real cells are read and typed with, '.' or ','."""
        return self._core.decimal_separator

    def set(self, cell, value):
        """Types ``value`` into a board cell, as ``--set`` does.

        ``cell`` is a parameter name (``"LoadingRate"``, see ``necksim.PARAMETERS`` and
        ``necksim.describe_parameters()``) or a ``(column, row)`` pair (columns 1 to 4, rows 0 to
        11). ``value`` is a text, typed as it is, or a number: an int as its digits, a float as
        its shortest round-trip text with the program's separator (an integral float into an
        integer cell as its digits). The board checks nothing: a text a command cannot read
        makes that command end with its error. Units are the parameter's (``PARAMETERS[name]
        ["unit"]``): mm, µm, 1/s, K, kG/mm², kJ/mol, 1e-5 strain units."""
        address = cell_address(cell)
        text = typed_text(value, address, self.decimal_separator)
        self._core.set_cell(*address, text)
        self._calls.append(f"set({cell!r}, {value!r})")

    def get(self, cell):
        """The text in a board cell (a parameter name or a (column, row) pair, column 0 to 4)."""
        if isinstance(cell, tuple) and len(cell) == 2 and cell[0] == 0:
            row = _integer(cell[1], "a board row")
            if not 0 <= row < BOARD_ROWS:
                raise ValueError(f"row {row} is outside rows 0 to {BOARD_ROWS - 1}")
            return self._core.cell(0, row)
        return self._core.cell(*cell_address(cell))

    def load(self, path):
        """Loads a run file (``necksim-run/1``) or the board and mode of a saved state
        (``necksim-state/1``), as ``--load`` does: all 60 cells back to their defaults, the
        file's cells typed (real numbers converted to the program's separator), its mode
        selected. Runs no command and leaves the random source alone. A missing file raises
        FileNotFoundError, a bad one ValueError naming it (the program unchanged)."""
        path = os.fspath(path)
        if not os.path.exists(path):
            raise FileNotFoundError(errno.ENOENT, os.strerror(errno.ENOENT), path)
        # As bytes: a name that is not UTF-8 arrives as os.fsdecode made it, surrogates and all.
        self._core.load(os.fsencode(path))
        self._calls.append(f"load({path!r})")

    @property
    def board(self):
        """All 60 cell texts, 12 rows of 5 columns (column 0: the group titles), as the JSON
        state's ``board``."""
        return self._core.board()

    @property
    def parameters(self):
        """The value cells' texts by parameter name, in board order."""
        return {name: self._core.cell(cell["column"], cell["row"])
                for name, cell in PARAMETERS.items()}

    @property
    def mode(self):
        """The selected mode: "none" (a single run), "rate" (repeats at loading rates scaled by
        RateMultiplier), "temperature" (repeats at temperatures stepped by TemperatureStep) or
        "mea" (a single run with relaxation probes for m, E and A). Setting another text raises
        ValueError; None selects "none"."""
        return _MODE_NAME[self._core.mode]

    @mode.setter
    def mode(self, mode):
        self._core.mode = mode_index(mode)
        self._calls.append(f"mode = {mode!r}")

    def press(self, command):
        """Presses a button: "heterogeneity" (or "profile"), "curve" or "execute". Returns the
        PressRecord: ``error`` (the message box text, None when the command ended normally) and,
        for execute, ``run`` (a RunRecord: repeats with loading rate in 1/s, time step in s, last
        cycle, elongation, stop text; probes with E in kG/mm², A in 1/s and the three m). A
        command that ends with an error returns its record, as the batch interface goes on; an
        unknown command raises ValueError. Ctrl+C raises KeyboardInterrupt. An execute press
        whose NeckRateLimit the neck can never reach warns with NeckRateWarning."""
        if not isinstance(command, str) or command not in _COMMANDS:
            raise ValueError(f"unknown command {command!r} (heterogeneity, curve, execute)")
        self._calls.append(f"press({command!r})")
        self._core.press(_COMMANDS[command])
        index = self._core.press_count() - 1
        warning = self._core.neck_rate_warning(index)
        if warning is not None:
            warnings.warn(warning, NeckRateWarning, stacklevel=2)
        return PressRecord(*self._core.press_record(index))

    def stop(self):
        """Asks a press running in another thread to end at the end of its cycle (as Esc does in
        the window); that press then ends without an error, its current repeat with the stop text
        "Расчёт прерван пользователем" and no further repeat. Has no effect on a press started
        later."""
        self._core.request_stop()

    def results(self):
        """This program's rows of the results table (one per repeat record of its last Execute
        press), as a pandas DataFrame with the columns and dtypes of ``necksim.sweep``'s table
        for a grid of no swept parameters: point (0), Mode, repeat, LoadingRate_1_s (1/s),
        Temperature_K (K), TimeStep_s (s), LastCycle, Elongation, StopCode, StopMessage,
        ReferenceLoad_kG (kG), PeakLoad_kG (kG), PeakLoadCycle, NeckDiameter_mm (mm), Error,
        the m, E, A columns in the "mea" mode, SweepId, SweepPoints, ReferenceLoad_N (N),
        PeakLoad_N (N)."""
        from ._sweep import frame_of

        identity = self._core.sweep_id()
        data = self._core.result_data(0, [], identity, 1)
        return frame_of(_necksim.result_columns([], self._core.mode), data)

    def stress_strain(self):
        """The stress–strain curves of the last Execute press as a tidy pandas DataFrame, one row
        per curve point (every PlotInterval cycles of each repeat, from the load and the neck's
        diameter the charts got at that cycle): repeat, Cycle, EngineeringStrain (the elongation,
        plain, not the load chart's stretched x axis), TrueStrain (the neck's, 2 ln(Dmin/d)),
        EngineeringStress_MPa (the largest section load over the initial Dmin section),
        TrueStress_MPa (over the neck's section), Load_kG, Load_N, NeckDiameter_mm. Units in
        ``attrs["units"]``. Empty without a run."""
        return _frame(self._core.stress_strain())

    def rate_sensitivity(self):
        """The lg σ – lg ε̇ table of the last Execute press, one row per repeat (a rate series
        gives one rate per repeat): repeat, LoadingRate_1_s, lg_LoadingRate_1_s, PeakLoad_kG,
        PeakLoad_N, PeakStress_MPa (the peak load over the initial Dmin section),
        lg_PeakStress_MPa and m, the slope Δ lg σ / Δ lg ε̇ from the previous repeat (NaN for the
        first). ``attrs["m"]`` is the least-squares slope over all repeats (None with fewer than
        two), ``attrs["units"]`` the units."""
        columns, m = self._core.rate_sensitivity()
        frame = _frame(columns)
        frame.attrs["m"] = m
        return frame

    @property
    def presses(self):
        """Every press so far, as PressRecords in order."""
        return [PressRecord(*self._core.press_record(i)) for i in range(self._core.press_count())]

    @property
    def profile(self):
        """The specimen profile of the last heterogeneity press: SectionCount, MinDiameter (mm),
        Heterogeneity (µm), ThickestSection, ThinnestSection (1-based section numbers) and
        Deviation, a numpy int32 array of all 200 entries in µm (section k at index k - 1)."""
        return Record(self._core.profile())

    @property
    def relaxation_table(self):
        """The relaxation-rate table, a numpy float64 array of all 2000 entries in 1/s: entry k
        (elastic strain k·1e-5) at index k - 1. Entries above ``curve_length`` keep what a
        longer curve left there."""
        return self._core.relaxation_table()

    @property
    def curve_length(self):
        """epsmax of the last curve press: the number of valid relaxation_table entries."""
        return self._core.curve_length()

    def series_count(self, chart):
        """The number of series of "Chart1" .. "Chart4"."""
        return self._core.series_count(self._chart_index(chart))

    def series(self, chart, index):
        """The points of series ``index`` (0-based) of ``chart`` ("Chart1" .. "Chart4") as two
        numpy float64 arrays x, y, copied (the charts change with the next press). Chart1: the
        relaxation curve, x elastic strain in 1e-5, y log10 of the rate in 1/s; Chart3: the
        load curve of repeat index, x elongation (the first 1 % stretched thirty times, minus
        0.01), y load in kG; Chart2 and Chart4: the specimen's diameter curves in mm along its
        sections. An unknown chart raises KeyError, a series it does not have IndexError."""
        chart_index = self._chart_index(chart)
        index = _integer(index, "a series index")
        count = self._core.series_count(chart_index)
        if not 0 <= index < count:
            raise IndexError(f"{chart} has no series {index} (0 to {count - 1})")
        return self._core.series(chart_index, index)

    @staticmethod
    def _chart_index(chart):
        if chart not in CHARTS:
            raise _unknown("chart", str(chart), CHARTS)
        return CHARTS.index(chart)

    @property
    def labels(self):
        """Label1 .. Label5 over Chart3, where the probe writes m, E (kG/mm²) and A (1/s)."""
        return self._core.labels()

    @property
    def notice_board(self):
        """The notice board's texts in drawing order: dicts x, y (pixels) and text."""
        return self._core.notice_board()

    def state_json(self):
        """The whole state as ``necksim-state/1`` JSON text, as ``necksim --json`` writes it; its
        ``command_line`` lists the calls that made this program, in order, as Python text
        (``Program(decimal_separator='.')``, ``set('LoadingRate', 2.2)``, ``mode = 'rate'``,
        ``load('run.json')``, ``press('execute')``)."""
        return self._core.state_json(self._calls)

    def state(self):
        """The whole state as the dictionary ``json.loads`` makes of ``necksim --json``'s file:
        board, presses, profile, relaxation table, every chart series, labels, notice board and
        specimen picture."""
        return json.loads(self.state_json())

    def save(self, path):
        """Writes the JSON state to ``path`` (complete or not at all: written beside it and
        renamed), its ``command_line`` the calls that made this program (see ``state_json``).
        Raises OSError."""
        self._core.save(os.fsencode(path), self._calls)

    def save_run(self, path):
        """Writes the value cells and the mode as a run file (``necksim-run/1``), as
        ``--save-run`` does; ``load`` reads it back. Raises OSError."""
        self._core.save_run(os.fsencode(path))

    def __repr__(self):
        return (f"<necksim.Program mode={self.mode!r} presses={self._core.press_count()} "
                f"decimal_separator={self.decimal_separator!r}>")
