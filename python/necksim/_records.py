# SPDX-License-Identifier: GPL-3.0-or-later
"""Press and run records: the fields of the JSON state's presses, as attributes."""

import json


def _rebuild(kind, fields):
    record = object.__new__(kind)
    object.__setattr__(record, "_fields", fields)
    return record


class Record:
    """A record with the JSON state's field names as attributes (``record.Elongation``).

    ``as_dict()`` gives the same dictionary as the JSON state holds; records compare equal when
    their dictionaries do."""

    __slots__ = ("_fields",)

    def __init__(self, fields):
        object.__setattr__(self, "_fields", dict(fields))

    def __getattr__(self, name):
        # Only called when normal lookup failed; "_fields" itself missing means a record being
        # rebuilt by copy or pickle, which must not look the name up in itself again.
        if name.startswith("_"):
            raise AttributeError(name)
        try:
            return self._fields[name]
        except KeyError:
            raise AttributeError(
                f"{type(self).__name__} has no field {name!r} "
                f"(fields: {', '.join(self._fields)})") from None

    def __setattr__(self, name, value):
        raise AttributeError(f"{type(self).__name__} is read-only")

    def __reduce__(self):
        # Records are read-only: a copy may share the fields, a pickle rebuilds them as they are
        # (without __init__, whose arguments differ between the record types).
        return (_rebuild, (type(self), self._fields))

    def __eq__(self, other):
        return type(self) is type(other) and self.as_dict() == other.as_dict()

    def __dir__(self):
        return list(self._fields) + ["as_dict", "fields"]

    @property
    def fields(self):
        """The field names, in the JSON state's order."""
        return tuple(self._fields)

    def as_dict(self):
        """The record as the JSON state writes it (nested records as dictionaries)."""

        def plain(value):
            if isinstance(value, Record):
                return value.as_dict()
            if isinstance(value, list):
                return [plain(item) for item in value]
            return value

        return {name: plain(value) for name, value in self._fields.items()}

    def __repr__(self):
        inner = ", ".join(f"{name}={value!r}" for name, value in self._fields.items())
        return f"{type(self).__name__}({inner})"


class RepeatRecord(Record):
    """One repeat of an Execute press: RepeatIndex (1-based), LoadingRate (1/s),
    TemperatureFactor, TimeStep (s), LastCycle (the cycle whose stop test ended the repeat, or
    the error's), Elongation (relative), StopMessage (None when an error cut the repeat short),
    and whatever further fields the JSON state records for a repeat (e.g. StopCode, Temperature
    in K, PeakLoad in kG, PeakLoadCycle, NeckDiameter in mm)."""


class ProbeRecord(Record):
    """One completed relaxation probe of the m, E, A mode: Cycle, Elongation, mk2, Pcp1 and
    Pcp2 (kG), MeasuredE (kG/mm²), MeasuredA (1/s), MLocal, MHomogeneous, MAverage."""


class RunRecord(Record):
    """What an Execute press computed: SteadyStrainIndex, ReferenceLoad (kG), PlotInterval
    (cycles, None when SteadyStrainIndex is 0), repeats (RepeatRecord list) and probes
    (ProbeRecord list)."""

    def __init__(self, fields):
        fields = dict(fields)
        fields["repeats"] = [RepeatRecord(item) for item in fields.get("repeats", [])]
        fields["probes"] = [ProbeRecord(item) for item in fields.get("probes", [])]
        super().__init__(fields)


class PressRecord(Record):
    """One press: command ("heterogeneity", "curve", "execute"), error (the message box text,
    None when the command ended normally), error_cell ([column, row] of the board cell whose
    text failed to convert, otherwise None) and run (a RunRecord for Execute once its set-up
    finished, otherwise None)."""

    def __init__(self, command, error, run_json, error_cell=None):
        run = RunRecord(json.loads(run_json)) if run_json is not None else None
        cell = list(error_cell) if error_cell is not None else None
        super().__init__({"command": command, "error": error, "error_cell": cell, "run": run})

    def as_dict(self):
        fields = super().as_dict()
        if fields["run"] is None:
            del fields["run"]  # as the JSON state writes a press without a run record
        return fields
