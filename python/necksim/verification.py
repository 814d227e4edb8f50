# SPDX-License-Identifier: GPL-3.0-or-later
"""What necksim's results are checked against: closed forms that no part of the model computes.

``curve_m(program)`` is the strain-rate sensitivity the relaxation curve itself implies, to
compare with the probe's m; ``hutchinson_neale(program, m)`` is the neck growth a force-equilibrium
analysis of a non-hardening, rate-sensitive bar predicts for the program's stored profile, to
compare with the elongation at which the model's neck runs away. ``probe_comparison`` and
``runaway_comparison`` run the boards of the verification chapter (docs/verification.md) and give
its tables; the tests hold them in their bands. None of this changes a run."""

import math
from dataclasses import dataclass

import numpy as np

from ._program import PARAMETERS
from ._records import Record
from ._sweep import run

#: Boards (over the defaults) whose probes measure the curve's own m within PROBE_BAND in the
#: first 10 % of elongation, and boards where the probe departs from it (a uniform specimen; a
#: small rate change, against which the area lost during the probe weighs).
PROBE_BOARDS = ({}, {"LoadingRate": 0.2}, {"LoadingRate": 2.2}, {"RateMultiplier": 0.1},
                {"Heterogeneity": 20}, {"Heterogeneity": 100}, {"SectionCount": 80},
                {"BaseTemperature": 330}, {"MinDiameter": 10})
PROBE_BAND = 0.06
DEPARTING_BOARDS = ({"Heterogeneity": 0}, {"RateMultiplier": 0.5})

#: The Heterogeneity values (µm) of the runaway table.
RUNAWAY_HETEROGENEITIES = (10, 20, 46, 80, 150)

#: The boards of the runaway table: the default board with the cycle limit and the elongation
#: target out of the way, so that every run ends by its neck.
RUNAWAY_BASE = {"CycleLimit": 300000, "ElongationTarget": 100}


def curve_sensitivity(program):
    """The closed-form m of the relaxation curve between the board's LoadingRate V and
    RateMultiplier × V, with its inputs, as a Record: LoadingRate (1/s), RateMultiplier,
    TemperatureFactor (f, from BaseTemperature, CurveTemperature and ActivationEnergy as the run
    set-up computes it), SteadyStrain and ChangedSteadyStrain (ε(V) and ε(RM·V), units of 1e-5:
    where f² A(ε) ε · 1e-5 equals the rate, A interpolated in the table as the strain step does)
    and m = ln(ε(V)/ε(RM·V)) / ln(1/RM).

    The program's curve must have been built (a "curve" press). ValueError when a cell does not
    convert, when RateMultiplier is not positive or is 1, or when the table does not reach a
    rate."""
    return Record(program._core.curve_rate_sensitivity())


def curve_m(program):
    """m = ln(ε(V)/ε(RM·V)) / ln(1/RM) of the program's relaxation curve at the board's V and
    RateMultiplier (see ``curve_sensitivity``): at steady state a section's load is proportional to
    its elastic strain, so this is the m a two-rate test of one steady section reports."""
    return curve_sensitivity(program).m


@dataclass(frozen=True)
class NeckPrediction:
    """The sections' strains when the thinnest section runs away, after Hutchinson & Neale (1977)
    for a non-hardening material σ = K ε̇^m under force equilibrium:
    1 − exp(−εᵢ/m) = (A_min/Aᵢ)^{1/m} with Aᵢ the initial areas."""

    m: float
    #: Logarithmic strain of each section (section k at index k − 1); inf for the runaway ones.
    strains: np.ndarray
    #: exp(strain) − 1: the model's plastic strain (a section's area is A₀/(1 + εp)).
    plastic_strains: np.ndarray
    #: Section numbers (from 1) of the smallest area: they run away together.
    runaway: tuple
    #: The mean plastic strain of the other sections: the elongation at runaway predicted for
    #: the rest of the specimen.
    elongation: float


def hutchinson_neale(program, m):
    """The Hutchinson–Neale prediction for the program's stored profile (the last heterogeneity
    press) and the rate sensitivity ``m`` (> 0; ``curve_m(program)`` for the model's own).

    Section k's area is π (MinDiameter/2 + Deviation_k/1000)² mm²; every section with the
    smallest area runs away, every other one has reached εᵢ = −m ln(1 − (A_min/Aᵢ)^{1/m}). The
    predicted elongation at runaway is the mean of exp(εᵢ) − 1 over the sections that do not run
    away. ValueError for an m that is not a positive number, a profile of fewer than two sections,
    or one whose sections all have the same area (all run away at once: no prediction)."""
    if isinstance(m, bool) or not isinstance(m, (int, float)) or not math.isfinite(m) or m <= 0:
        raise ValueError(f"m must be a positive number, not {m!r}")
    profile = program.profile
    count = profile.SectionCount
    if count < 2:
        raise ValueError(f"the prediction needs a profile of at least 2 sections, not {count} "
                         "(press heterogeneity first)")
    radius = profile.MinDiameter / 2 + profile.Deviation[:count].astype(float) / 1000  # mm
    area = math.pi * radius * radius  # mm²
    smallest = area.min()
    runaway = area == smallest
    if runaway.all():
        raise ValueError("every section has the same area: all run away at once, so there is "
                         "no prediction (Heterogeneity 0?)")
    strains = np.full(count, math.inf)
    ratio = (smallest / area[~runaway]) ** (1 / m)
    strains[~runaway] = -m * np.log1p(-ratio)
    plastic = np.expm1(strains)
    return NeckPrediction(m=float(m), strains=strains, plastic_strains=plastic,
                          runaway=tuple(int(k) + 1 for k in np.flatnonzero(runaway)),
                          elongation=float(plastic[~runaway].mean()))


def probe_comparison(boards, mode="mea"):
    """For each board (a dict of parameters over the defaults), a run in the m, E, A mode and the
    rows (board, curve_m, the probe's Elongation and MAverage, departure = MAverage ÷ curve_m − 1,
    and the run's StopCode) of each of its probes. The chapter's first table and its test."""
    rows = []
    for board in boards:
        program = run(board, mode)
        m = curve_m(program)
        for probe in program.presses[-1].run.probes:
            rows.append({"board": board, "curve_m": m, "Elongation": probe.Elongation,
                         "MAverage": probe.MAverage, "departure": probe.MAverage / m - 1,
                         "StopCode": program.presses[-1].run.repeats[0].StopCode})
    return rows


def runaway_comparison(heterogeneities, base=None):
    """For each Heterogeneity (µm), a run of ``base`` (default ``RUNAWAY_BASE``) to its neck's
    runaway and the Hutchinson–Neale prediction for its profile with the curve's own m: dicts of
    Heterogeneity, m, StopCode, LastCycle, Elongation (measured), predicted (elongation),
    ratio (measured ÷ predicted) and neck_share (the thinnest section's own plastic strain at the
    end, from NeckDiameter, divided by SectionCount: what the neck alone adds to the
    elongation)."""
    rows = []
    for heterogeneity in heterogeneities:
        program = run({**(RUNAWAY_BASE if base is None else base), "Heterogeneity": heterogeneity})
        m = curve_m(program)
        prediction = hutchinson_neale(program, m)
        repeat = program.presses[-1].run.repeats[0]
        profile = program.profile
        thin = profile.MinDiameter + 2 * profile.Deviation[profile.ThinnestSection - 1] / 1000
        neck = (thin / repeat.NeckDiameter) ** 2 - 1  # NeckDiameter = thin / sqrt(1 + εp)
        rows.append({"Heterogeneity": heterogeneity, "m": m, "StopCode": repeat.StopCode,
                     "LastCycle": repeat.LastCycle, "Elongation": repeat.Elongation,
                     "predicted": prediction.elongation,
                     "ratio": repeat.Elongation / prediction.elongation,
                     "neck_share": neck / profile.SectionCount})
    return rows


def rate_perturbation(changes, base=None):
    """The elongation at runaway of ``base`` (default ``RUNAWAY_BASE``) with LoadingRate
    multiplied by 1 + c for each relative change c in ``changes``, against the unchanged run:
    dicts of change, LoadingRate (1/s, as typed), StopCode, LastCycle, Elongation and departure
    (Elongation ÷ the unchanged run's − 1). Shows how far a last-bit change of an input moves
    the result."""
    base = dict(RUNAWAY_BASE if base is None else base)
    rate = float(base.get("LoadingRate", PARAMETERS["LoadingRate"]["default"]))
    reference = run(base).presses[-1].run.repeats[0].Elongation
    rows = []
    for change in changes:
        changed = rate * (1 + change)
        repeat = run({**base, "LoadingRate": changed}).presses[-1].run.repeats[0]
        rows.append({"change": change, "LoadingRate": changed, "StopCode": repeat.StopCode,
                     "LastCycle": repeat.LastCycle, "Elongation": repeat.Elongation,
                     "departure": repeat.Elongation / reference - 1})
    return rows

