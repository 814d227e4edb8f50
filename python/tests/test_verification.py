# SPDX-License-Identifier: GPL-3.0-or-later
# necksim.verification: the curve's closed-form m against the probe over a table of boards, the
# Hutchinson-Neale prediction against the elongation at neck runaway (a regression band), and
# the warning for a board whose neck-rate stop is out of reach.
import math
import warnings

import numpy as np
import pytest

import necksim
from necksim import verification

# Measured ÷ predicted elongation at runaway by Heterogeneity (µm), and its band: a last-bit
# change of any input moves the elongation at runaway by up to about 1.5 %.
RUNAWAY_RATIOS = dict(zip(verification.RUNAWAY_HETEROGENEITIES,
                          (1.200, 1.286, 1.428, 1.499, 1.624)))
RUNAWAY_BAND = 0.03


def prepared(**parameters):
    program = necksim.Program()
    for name, value in parameters.items():
        program.set(name, value)
    for command in ("heterogeneity", "curve"):
        assert program.press(command).error is None
    return program


def test_curve_m_of_the_default_board():
    details = verification.curve_sensitivity(prepared())
    assert (details.LoadingRate, details.RateMultiplier, details.TemperatureFactor) == (1.1, 0.2, 1)
    assert 643 < details.SteadyStrain <= 644 and 515 < details.ChangedSteadyStrain <= 516
    assert details.m == pytest.approx(0.137429, abs=1e-6)
    assert verification.curve_m(prepared()) == details.m


# The probes' departure from curve_m stays within verification.PROBE_BAND on its boards: the
# widest measured is +5.0 % (330 K, first probe); the default board's three probes depart by
# +1.0, -0.2 and +0.5 %.
@pytest.mark.parametrize("board", verification.PROBE_BOARDS,
                         ids=lambda board: str(board) or "defaults")
def test_probe_measures_the_curves_own_m(board):
    rows = [row for row in verification.probe_comparison([board]) if row["Elongation"] < 0.1]
    assert rows, "the board ran no probe"
    for row in rows:
        assert abs(row["departure"]) < verification.PROBE_BAND, row


@pytest.mark.parametrize("board,worst", zip(verification.DEPARTING_BOARDS, [
    # A uniform specimen: its load deficit is a rounding residue, its rates sit near half V.
    0.25,
    # RM 0.5: the area lost during the 350 probe steps weighs against ln(1/RM) = 0.69.
    0.10,
]))
def test_where_the_probe_departs(board, worst):
    rows = verification.probe_comparison([board])
    assert max(abs(row["departure"]) for row in rows) > worst


@pytest.mark.parametrize("parameters,message", [
    ({"RateMultiplier": 1}, "RateMultiplier above 0 and other than 1"),
    ({"RateMultiplier": "x"}, "'x' is not a valid floating point value"),
    ({"LoadingRate": 1e6}, "no entry of the relaxation table reaches"),
])
def test_curve_m_errors(parameters, message):
    program = prepared()
    for name, value in parameters.items():
        program.set(name, value)
    with pytest.raises(ValueError, match=message):
        verification.curve_m(program)


def test_curve_m_without_a_curve():
    with pytest.raises(ValueError, match=r"\(0 entries\)"):
        verification.curve_m(necksim.Program())


def test_hutchinson_neale_satisfies_its_equation():
    program = prepared()
    m = 0.1374
    prediction = verification.hutchinson_neale(program, m)
    profile = program.profile
    count = profile.SectionCount
    area = (profile.MinDiameter / 2 + profile.Deviation[:count] / 1000) ** 2
    assert prediction.runaway == (profile.ThinnestSection,)
    others = np.isfinite(prediction.strains)
    assert others.sum() == count - 1
    np.testing.assert_allclose(1 - np.exp(-prediction.strains[others] / m),
                               (area.min() / area[others]) ** (1 / m), rtol=1e-12)
    np.testing.assert_allclose(prediction.plastic_strains[others],
                               np.exp(prediction.strains[others]) - 1, rtol=1e-12)
    assert prediction.elongation == pytest.approx(prediction.plastic_strains[others].mean())
    # A thicker section strains no more; a more rate-sensitive material spreads the strain wider.
    order = np.argsort(area[others])
    assert np.all(np.diff(prediction.strains[others][order]) <= 0)
    assert verification.hutchinson_neale(program, 0.3).elongation > prediction.elongation


@pytest.mark.parametrize("m", [0, -0.1, math.nan, math.inf, "0.1", True])
def test_hutchinson_neale_refuses_a_bad_m(m):
    with pytest.raises(ValueError, match="positive number"):
        verification.hutchinson_neale(prepared(), m)


def test_hutchinson_neale_needs_a_heterogeneous_profile():
    with pytest.raises(ValueError, match="at least 2 sections"):
        verification.hutchinson_neale(necksim.Program(), 0.1374)
    with pytest.raises(ValueError, match="same area"):
        verification.hutchinson_neale(prepared(Heterogeneity=0), 0.1374)


def test_runaway_table_in_its_band():
    rows = verification.runaway_comparison(verification.RUNAWAY_HETEROGENEITIES)
    for row in rows:
        assert row["StopCode"] == "neck_rate", row
        assert row["ratio"] == pytest.approx(RUNAWAY_RATIOS[row["Heterogeneity"]],
                                             rel=RUNAWAY_BAND), row
    # The model's neck runs away later than force equilibrium predicts, the more so the more
    # heterogeneous the specimen.
    ratios = [row["ratio"] for row in rows]
    assert ratios == sorted(ratios) and ratios[0] > 1.1


@pytest.mark.parametrize("parameters,warned", [
    ({"SectionCount": 2}, True),
    ({"SectionCount": 2, "NeckRateLimit": 2}, False),
    ({"SectionCount": 40, "NeckRateLimit": 42}, True),
    ({}, False),
])
def test_press_warns_when_the_neck_rate_stop_is_out_of_reach(parameters, warned):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        program = necksim.run(parameters)
    texts = [str(w.message) for w in caught if w.category is necksim.NeckRateWarning]
    assert len(texts) == warned
    if warned:
        assert texts[0].startswith(f"NeckRateLimit {program.get('NeckRateLimit')} cannot be "
                                   f"reached with {program.profile.SectionCount} sections")
    assert program.presses[-1].error is None


def test_warning_can_be_made_an_error():
    program = prepared(SectionCount=2)
    with warnings.catch_warnings():
        warnings.simplefilter("error", necksim.NeckRateWarning)
        with pytest.raises(necksim.NeckRateWarning, match="below 1.05 × N = 2.1 times"):
            program.press("execute")
