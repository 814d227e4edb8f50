# SPDX-License-Identifier: GPL-3.0-or-later
"""The sampler's pictures: the corner picture (each coordinate's marginal histogram on the
diagonal, every pair's posterior samples below it) and the overlay of the measured points on the
95 % posterior-predictive band, with a residual panel."""

import io

import numpy as np

from . import _necksim
from ._program import PARAMETERS

#: Samples drawn in the corner picture's scatter panels at most (a random subset beyond).
SCATTER_POINTS = 4000


def _pyplot():
    import matplotlib
    matplotlib.use("Agg", force=False)
    import matplotlib.pyplot as plt
    return plt


def _label(name, log):
    unit = "" if name == "noise" else PARAMETERS[name]["unit"]
    text = f"{name}, {unit}" if unit else (f"{name}, relative" if name == "noise" else name)
    return f"log10 {text}" if log else text


def _write(figure, path):
    picture = io.BytesIO()
    figure.savefig(picture, format="png", dpi=100)
    _necksim.write_file(path, picture.getvalue())
    _pyplot().close(figure)


def corner_picture(result, path):
    """The posterior's marginals and pairwise scatter in the sampled coordinates (log10 on a
    log scale), the median and the 95 % interval marked on every marginal."""
    plt = _pyplot()
    free, _, _ = result.chain
    names = list(result.posterior)
    logs = [p.log for p in free] + [True] * (len(names) - len(free))
    from .calibration_chain import _values
    samples = _values(free, _samples(result))
    shown = np.where(logs, np.log10(np.abs(samples) + (samples == 0)), samples)
    count = len(names)
    figure, axes = plt.subplots(count, count, figsize=(2.4 * count + 0.8, 2.4 * count + 0.8),
                                squeeze=False)
    rng = np.random.default_rng(0)
    subset = shown if len(shown) <= SCATTER_POINTS else \
        shown[rng.choice(len(shown), SCATTER_POINTS, replace=False)]
    for i in range(count):
        for j in range(count):
            ax = axes[i, j]
            if j > i:
                ax.set_visible(False)
                continue
            if i == j:
                ax.hist(shown[:, i], bins=30, color="tab:blue", alpha=0.7)
                low, high = result.posterior[names[i]]["interval95"]
                median = result.posterior[names[i]]["median"]
                for value, style in ((low, ":"), (median, "-"), (high, ":")):
                    ax.axvline(np.log10(value) if logs[i] else value, color="black",
                               linestyle=style, linewidth=1)
                ax.set_yticks([])
            else:
                ax.plot(subset[:, j], subset[:, i], ".", markersize=1.5, alpha=0.4)
            if i == count - 1:
                ax.set_xlabel(_label(names[j], logs[j]), fontsize=8)
            if j == 0 and i > 0:
                ax.set_ylabel(_label(names[i], logs[i]), fontsize=8)
            ax.tick_params(labelsize=7)
    convergence = result.convergence
    figure.suptitle(f"posterior: {convergence['samples']} samples of {convergence['walkers']} "
                    f"walkers x {convergence['steps']} steps\n(burn-in {convergence['burn_in']}, "
                    f"thinning {convergence['thin']})", fontsize=9)
    figure.tight_layout()
    _write(figure, path)


def _samples(result):
    from .calibration_mcmc import summarise
    _, positions, _ = result.chain
    return summarise(positions)["samples"]


def overlay_picture(result, path):
    """Measured points over the posterior-predictive band and the median board's curve; below,
    the residuals of the measured points from the predictive median."""
    plt = _pyplot()
    comparison = result.comparison
    x_column = comparison.columns[0]
    x = comparison[x_column].to_numpy()
    order = np.argsort(x, kind="stable")
    measured = comparison["measured"].to_numpy()
    figure, (top, bottom) = plt.subplots(2, 1, figsize=(6.4, 5.6), sharex=True,
                                         gridspec_kw={"height_ratios": [3, 1]})
    relative = result.noise.get("unit") == "relative"
    if "predictive_low" in comparison:
        top.fill_between(x[order], comparison["predictive_low"].to_numpy()[order],
                         comparison["predictive_high"].to_numpy()[order], color="tab:blue",
                         alpha=0.25, label="95 % posterior-predictive band")
        reference = comparison["predictive_median"].to_numpy()
        top.plot(x[order], reference[order], "-", color="tab:blue",
                 label="posterior-predictive median")
    else:
        reference = comparison["simulated"].to_numpy()
        top.plot(x[order], reference[order], "-", color="tab:blue",
                 label="simulated (median board)")
    top.plot(x, measured, "o", mfc="none", color="black", label="measured")
    residual = (measured - reference) / (np.abs(measured) if relative else 1.0)
    bottom.axhline(0, color="gray", linewidth=1)
    sigma = _sigma(result)
    if sigma is not None:
        for sign in (-1, 1):
            bottom.axhline(sign * 1.96 * (100 * sigma if relative else sigma), color="gray",
                           linestyle=":", linewidth=1)
    bottom.plot(x, 100 * residual if relative else residual, "o", mfc="none", color="black")
    bottom.set_ylabel("residual, %" if relative else f"residual, {result.noise.get('unit')}")
    labels = {"Elongation": "elongation, relative units", "LoadingRate_1_s": "loading rate, 1/s",
              "Temperature_K": "temperature, K"}
    if result.shape == "rate_table":
        top.set_xscale("log")
    bottom.set_xlabel(labels.get(x_column, x_column))
    top.set_ylabel("load, kG" if result.shape == "load_curve" else
                   "elongation at the end of the run")
    medians = ", ".join(f"{k} = {v['median']:.4g}" for k, v in result.posterior.items()
                        if v.get("median") is not None)
    top.set_title(f"posterior medians: {medians}", fontsize=9)
    top.legend(fontsize=8)
    figure.tight_layout()
    _write(figure, path)


def _sigma(result):
    """The likelihood's combined noise at the posterior median (in the residual's unit)."""
    noise = result.noise
    measured = noise.get("measured")
    if measured is None:
        return None
    return (measured ** 2 + noise.get("model", 0.0) ** 2) ** 0.5
