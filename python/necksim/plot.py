# SPDX-License-Identifier: GPL-3.0-or-later
"""Plots of runs and sweeps with matplotlib, in the charts' own quantities and units.

Every function draws into ``ax`` (a new figure's axes when None) and returns the axes.
"""

from ._program import PARAMETERS, Program

# Chart3: the largest section load of repeat r is series r; Chart4: the thickest and thinnest
# section of repeat r are series 2r and 2r + 1, the uniform-strain limits series 0 and 1.
_LOAD_X = "elongation − 0.01 (first 1 % stretched ×30)"
_LOAD_Y = "largest section load, kG"


def _axes(ax):
    if ax is None:
        import matplotlib.pyplot as plt

        _, ax = plt.subplots(figsize=(8, 5))
    return ax


def _finish(ax, xlabel, ylabel, title):
    """Labels the axes, titles the plot and adds the legend of its lines; returns the axes."""
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.legend(fontsize="small")
    return ax


def _runs(runs):
    """(label, program) pairs of a Program, a list of them or a dict label -> Program."""
    if isinstance(runs, Program):
        return [("", runs)]
    if isinstance(runs, dict):
        return list(runs.items())
    return [(f"run {i + 1}", program) for i, program in enumerate(runs)]


def _repeats(program):
    """The repeat records of the program's last Execute press that ran (none without one)."""
    runs = [press.run for press in program.presses if press.command == "execute" and press.run]
    return runs[-1].repeats if runs else []


def load_curves(runs, ax=None):
    """The load curves (Chart3) of one or more runs overlaid: the largest section load in kG
    against the elongation, one line per repeat of each run's last Execute press. ``runs`` is a
    Program, a list of Programs or a dict label -> Program."""
    ax = _axes(ax)
    for label, program in _runs(runs):
        for repeat in _repeats(program):
            x, y = program.series("Chart3", repeat.RepeatIndex)
            name = (f"{label + ', ' if label else ''}repeat {repeat.RepeatIndex} "
                    f"({repeat.LoadingRate:g} 1/s)")
            ax.plot(x, y, label=name)
    return _finish(ax, _LOAD_X, _LOAD_Y, "Load curves")


def stress_strain(runs, ax=None, true=True, engineering=True):
    """Stress–strain curves of one or more runs (``Program.stress_strain``): the engineering
    stress in MPa against the engineering strain (the plain elongation, dashed) and the true
    stress against the neck's true strain (solid), one pair per repeat of each run's last
    Execute press. ``runs`` is a Program, a list of Programs or a dict label -> Program."""
    ax = _axes(ax)
    for label, program in _runs(runs):
        table = program.stress_strain()
        rates = {repeat.RepeatIndex: repeat.LoadingRate for repeat in _repeats(program)}
        for repeat, curve in table.groupby("repeat", sort=True):
            name = (f"{label + ', ' if label else ''}repeat {repeat} "
                    f"({rates.get(repeat, float('nan')):g} 1/s)")
            if engineering:
                line, = ax.plot(curve["EngineeringStrain"], curve["EngineeringStress_MPa"],
                                linestyle="--", label=f"{name}, engineering")
            if true:
                ax.plot(curve["TrueStrain"], curve["TrueStress_MPa"],
                        color=line.get_color() if engineering else None,
                        label=f"{name}, true")
    return _finish(ax, "strain: engineering (elongation) or true (neck, 2 ln(Dmin/d))",
                   "stress, MPa", "Stress–strain curves")


def rate_sensitivity(program, ax=None):
    """The lg σ – lg ε̇ plot of a rate series (``Program.rate_sensitivity``): lg of the peak
    engineering stress in MPa against lg of the loading rate in 1/s, one point per repeat, and
    the least-squares line, whose slope is the strain-rate sensitivity m."""
    import numpy as np

    ax = _axes(ax)
    table = program.rate_sensitivity()
    x, y = table["lg_LoadingRate_1_s"], table["lg_PeakStress_MPa"]
    ax.plot(x, y, marker="o", linestyle="none", label="repeats")
    m = table.attrs.get("m")
    if m is not None:
        known = x.notna() & y.notna()
        intercept = float(np.mean(y[known]) - m * np.mean(x[known]))
        ends = np.array([x[known].min(), x[known].max()])
        ax.plot(ends, intercept + m * ends, label=f"fit, m = {m:.3f}")
    return _finish(ax, "lg loading rate (rate in 1/s)", "lg peak stress (stress in MPa)",
                   "Strain-rate sensitivity")


def diameter_curves(program, ax=None):
    """The diameters (Chart4) in mm of the homogeneous part (thickest section, dashed) and of
    the neck (thinnest section) against the elongation, per repeat, with the thickest and
    thinnest possible diameters under uniform strain (grey)."""
    ax = _axes(ax)
    for index, name in ((0, "thickest under uniform strain"), (1, "thinnest under uniform strain")):
        x, y = program.series("Chart4", index)
        ax.plot(x, y, color="grey", linewidth=0.8, label=name)
    for repeat in (record.RepeatIndex for record in _repeats(program)):
        x, y = program.series("Chart4", 2 * repeat)
        ax.plot(x, y, linestyle="--", label=f"repeat {repeat}, homogeneous part")
        x, y = program.series("Chart4", 2 * repeat + 1)
        ax.plot(x, y, label=f"repeat {repeat}, neck")
    return _finish(ax, "elongation", "diameter, mm", "Diameters")


def relaxation_curve(program, ax=None):
    """The relaxation-rate curve (Chart1): lg A with A in 1/s against the elastic strain in
    units of 1e-5, without and with the anomaly."""
    ax = _axes(ax)
    for index, name in ((0, "base curve"), (1, "with the anomaly")):
        x, y = program.series("Chart1", index)
        ax.plot(x, y, label=name)
    return _finish(ax, "elastic strain, 1e-5", "lg A (A in 1/s)", "Relaxation rate")


# The unit suffixes of the results table's column names, longest first (a table read back from
# CSV has no attrs, only its names).
_SUFFIXES = (("_kG_mm2", "kG/mm^2"), ("_1_s", "1/s"), ("_MPa", "MPa"), ("_kG", "kG"), ("_mm", "mm"),
             ("_N", "N"), ("_K", "K"), ("_s", "s"))
# Dimensionless columns, with what their numbers count or compare.
_PLAIN = {"Elongation": "relative, ΔL/L0", "ElongationNeckRate": "relative, ΔL/L0",
          "LastCycle": "cycles", "PeakLoadCycle": "cycles", "Probes": "count", "repeat": "number",
          "point": "number", "specimen": "number"}


def _quantity(table, column):
    """The column's name without its unit suffix, and its unit (None when it has none)."""
    unit = table.attrs.get("units", {}).get(column)
    name = column
    for suffix, suffix_unit in _SUFFIXES:
        if column.endswith(suffix) and len(column) > len(suffix):
            name, unit = column[:-len(suffix)], unit or suffix_unit
            break
    if not unit and column in PARAMETERS:
        unit = PARAMETERS[column]["unit"] or None
    return name, unit or _PLAIN.get(column)


def _label(table, column):
    """An axis label: the quantity and its unit, "Heterogeneity, µm", "PeakLoad, kG"."""
    name, unit = _quantity(table, column)
    return f"{name}, {unit}" if unit else name


def _legend(table, column, value):
    name, unit = _quantity(table, column)
    unit = None if column in _PLAIN else unit
    if isinstance(value, float):
        value = f"{value:g}"
    return f"{name} = {value}{' ' + unit if unit else ''}"


def results(table, parameter, column="Elongation", by=None, ax=None):
    """A results table (``necksim.sweep``) against one swept parameter: ``column`` against
    ``parameter`` (its typed texts read as numbers), one line per value of ``by`` (another
    column, e.g. a second swept parameter or "repeat") or a single line. The axes are labelled
    with the quantities and their units ("Heterogeneity, µm", "PeakLoad, kG"), the lines with the
    value of ``by`` and its unit."""
    ax = _axes(ax)
    groups = [(None, table)] if by is None else list(table.groupby(by, sort=False))
    for key, group in groups:
        x = _numbers(group[parameter])
        order = x.argsort()
        ax.plot(x.iloc[order], group[column].iloc[order], marker="o",
                label=None if key is None else _legend(table, by, key))
    ax.set_xlabel(_label(table, parameter))
    ax.set_ylabel(_label(table, column))
    if by is not None:
        ax.legend(fontsize="small")
    return ax


def _numbers(texts):
    """A column of typed texts or numbers as numbers (a ',' separator read as '.')."""
    import pandas as pd

    return pd.to_numeric(texts.astype(str).str.replace(",", ".", regex=False))


def scatter(table, column="Elongation", kind="hist", by=None, bins=20, ax=None):
    """The scatter of ``column`` over a results table's rows (the specimens of ``--replicates``):
    a histogram (``kind="hist"``, ``bins`` bins) or the empirical distribution function
    (``kind="ecdf"``, the share of runs at or below each value), one per value of ``by`` (e.g.
    "point") or one for the whole table. Empty values are left out."""
    import numpy as np

    if kind not in ("hist", "ecdf"):
        raise ValueError(f"kind is 'hist' or 'ecdf', not {kind!r}")
    ax = _axes(ax)
    groups = [(None, table)] if by is None else list(table.groupby(by, sort=False))
    for key, group in groups:
        values = np.sort(group[column].dropna().to_numpy(dtype=float))
        label = None if key is None else _legend(table, by, key)
        if kind == "hist":
            ax.hist(values, bins=bins, alpha=0.6 if by is not None else 1.0, label=label)
        else:
            shares = np.arange(1, len(values) + 1) / len(values)
            ax.step(values, shares, where="post", label=label)
    ax.set_xlabel(_label(table, column))
    ax.set_ylabel("runs" if kind == "hist" else "share of runs at or below")
    if by is not None:
        ax.legend(fontsize="small")
    return ax


def interval(statistics, parameter, output="Elongation", ax=None):
    """A statistics table (``necksim.statistics``) against one varied or swept parameter: the
    mean of ``output`` over each point's specimens, its 95 % interval of the mean as a band."""
    ax = _axes(ax)
    x = _numbers(statistics[parameter])
    order = x.argsort()
    mean = statistics[f"{output}_mean"].iloc[order]
    ax.plot(x.iloc[order], mean, marker="o", label=f"mean of {output}")
    ax.fill_between(x.iloc[order], statistics[f"{output}_ci_low"].iloc[order],
                    statistics[f"{output}_ci_high"].iloc[order], alpha=0.3,
                    label="95 % interval of the mean")
    ax.set_xlabel(_label(statistics, parameter))
    name, unit = _quantity(statistics, output)
    ax.set_ylabel(f"{name}, {unit}" if unit else name)
    ax.legend(fontsize="small")
    return ax


def sobol_indices(indices, ax=None):
    """Sobol indices (``necksim.sensitivity.sobol``): S1 and ST of each parameter as bars with
    their intervals."""
    import numpy as np

    ax = _axes(ax)
    x = np.arange(len(indices))
    for offset, name in ((-0.2, "S1"), (0.2, "ST")):
        values = indices[name].to_numpy()
        errors = [values - indices[f"{name}_low"].to_numpy(),
                  indices[f"{name}_high"].to_numpy() - values]
        ax.bar(x + offset, values, width=0.4, yerr=np.clip(errors, 0, None), capsize=3,
               label=f"{name} ({indices.attrs.get('confidence', 0.95):.0%} interval)")
    ax.set_xticks(x, indices.index, rotation=30, ha="right")
    ax.axhline(0, color="black", linewidth=0.5)
    return _finish(ax, "parameter", "share of the variance",
                   f"Sobol indices of {indices.attrs.get('analysed', '')}")


def morris_plane(screening, ax=None):
    """Morris screening (``necksim.sensitivity.morris``): each parameter in the mu*-sigma plane,
    with mu*'s interval as a horizontal bar."""
    ax = _axes(ax)
    mu = screening["mu_star"].to_numpy()
    errors = [mu - screening["mu_star_low"].to_numpy(), screening["mu_star_high"].to_numpy() - mu]
    ax.errorbar(mu, screening["sigma"], xerr=errors, fmt="o", capsize=3,
                label=f"mu* ({screening.attrs.get('confidence', 0.95):.0%} interval)")
    for name, x, y in zip(screening.index, mu, screening["sigma"]):
        ax.annotate(name, (x, y), textcoords="offset points", xytext=(4, 4), fontsize="small")
    unit = screening.attrs.get("unit", "")
    per = f", {unit} per half range" if unit else " per half range"
    return _finish(ax, f"mu* (mean |elementary effect|{per})", f"sigma{per}",
                   f"Morris screening of {screening.attrs.get('analysed', '')}")
