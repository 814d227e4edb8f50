# SPDX-License-Identifier: GPL-3.0-or-later
"""The lines necksim-calibrate prints for a sampled posterior."""

import math

from ._program import PARAMETERS


def _unit(name):
    unit = "" if name == "noise" else PARAMETERS[name]["unit"]
    return f" {unit}" if unit else ""


def _amount(sigma, unit):
    return f"{100 * sigma:.3g} %" if unit == "relative" else f"{sigma:.3g} {unit}"


def posterior_report(result):
    """Each parameter's posterior median, mean and credible intervals; the integer cells; the
    priors; the likelihood's noise; the correlations; the chain's convergence; the misfit."""
    lines = []
    noise = result.noise
    for name, found in result.posterior.items():
        if found.get("median") is None:
            lines.append(f"{name}: no samples after the burn-in")
            continue
        unit = _unit(name)

        def shown(value):
            return (_amount(value, "relative") if name == "noise" else f"{value:.4g}{unit}")
        low68, high68 = found["interval68"]
        low95, high95 = found["interval95"]
        lines.append(f"{name} = {shown(found['median'])} (posterior median; mean "
                     f"{shown(found['mean'])}), 68 % [{shown(low68)}, {shown(high68)}], "
                     f"95 % [{shown(low95)}, {shown(high95)}] (credible intervals)")
    for name, notes in result.interval_notes.items():
        if notes:
            lines.append(f"{name}: {'; '.join(notes)} (the median board's "
                         f"{result.parameters[name]})")
    lines.append("priors: " + "; ".join(
        f"{name} {found['prior']}{_unit(name)}{' (given)' if found['given'] else ''}"
        for name, found in result.priors.items()))
    unit = noise["unit"]
    if noise["estimated"] and noise.get("prior_given"):
        measured = f"the measurement noise sampled (prior {noise['prior_given']}, given)"
    elif noise["estimated"]:
        measured = ("the measurement noise sampled (log-uniform prior "
                    f"{_amount(noise['prior'][0], unit)} to {_amount(noise['prior'][1], unit)})")
    else:
        measured = f"the measurement noise {_amount(noise['measured'], unit)} (given)"
    own = (f"the model's own noise {_amount(noise['model'], unit)} ({noise['replicates']} "
           f"replicate{'s' if noise['replicates'] > 1 else ''} of the starting walkers' best "
           "board)" if noise["replicates"] else
           "the model's own noise not measured")
    lines.append(f"likelihood: Gaussian residuals ({'relative' if unit == 'relative' else unit})"
                 f" with {measured} and {own}")
    pairs = [f"{a}-{b} {result.correlations[a][b]:+.2f}"
             for i, a in enumerate(result.correlations) for b in list(result.correlations)[i + 1:]]
    if pairs:
        lines.append(f"posterior correlations: {', '.join(pairs)}")
    convergence = result.convergence
    tau = ", ".join(f"{name} {value:.3g}" if value is not None else f"{name} not estimated"
                    for name, value in convergence["tau"].items())
    lines.append(f"chain: {convergence['walkers']} walkers x {convergence['steps']} steps, "
                 f"acceptance fraction {convergence['acceptance']:.2f}; autocorrelation time "
                 f"(steps) {tau}; burn-in {convergence['burn_in']} steps, thinning "
                 f"{convergence['thin']}, {convergence['samples']} samples")
    if convergence["warning"]:
        lines.append(f"warning: {convergence['warning']}")
    misfit = result.misfit
    lines.append(f"misfit of the median board {misfit:.6g}" if math.isfinite(misfit) else
                 "the median board reaches no measured point")
    return lines
