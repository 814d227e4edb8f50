# SPDX-License-Identifier: GPL-3.0-or-later
"""Global sensitivity analysis of a study's results: Sobol indices from a saltelli design and
Morris elementary effects from a morris design (``necksim --design saltelli:N|morris:R`` or
``necksim.design``), each with percentile-bootstrap intervals.

Both take a results table (a DataFrame with ``point``, the design's ``matrix`` or ``trajectory``
and ``step`` columns, the varied parameters and the quantity) and know how each run ended from
its ``StopCode``. A run that stopped at a limit (the cycle limit, a strain limit, ...) rather than
by neck runaway (``neck_rate``) has no elongation at runaway, so ``limits`` says what is
analysed, and the result's ``attrs`` and ``limit_runs`` column say what was done:

- ``"neck_rate"``: the quantity of the runs that stopped by ``neck_rate`` only; a design row
  (a base row's A, B and AB rows, or a Morris step's two ends) with another stop is left out;
- ``"ran_away"``: the indicator 1 (stopped by ``neck_rate``) or 0 instead of the quantity;
- ``"limit_value"``: the quantity as the limit left it (e.g. the elongation at the cycle limit).

Without ``limits`` a table holding a limit run is refused, so that no limit becomes a silent
number or a silent gap. A table without ``StopCode`` (a test function's) has no limits.
"""

import numpy as np
import pandas as pd

from ._program import PARAMETERS

RAN_AWAY = "neck_rate"
LIMITS = ("neck_rate", "ran_away", "limit_value")
#: The fewest base rows (Sobol) and trajectories (Morris) a bootstrap is made from.
MIN_SOBOL_ROWS = 8
MIN_TRAJECTORIES = 4
CONFIDENCE = 0.95


def _parameters(results, parameters, labels):
    if parameters is None:
        parameters = [c for c in results.columns if c in PARAMETERS]
    else:
        parameters = list(parameters)
    if not parameters:
        raise ValueError("the results name no varied parameter; give parameters=[...]")
    for name in parameters:
        if name not in results.columns:
            raise ValueError(f"no column {name!r} in the results")
        if not pd.api.types.is_numeric_dtype(results[name].dtype):
            raise ValueError(f"parameter {name!r} is not numeric (a choice has no elementary "
                             "effect or ordering)")
    for column in ("point", *labels):
        if column not in results.columns:
            raise ValueError(f"the results have no {column!r} column: not a table of the "
                             f"design ({', '.join(labels)})")
    if results["point"].duplicated().any():
        raise ValueError("the results hold several rows for one point (repeats or "
                         "replicates): reduce them to one row per point first")
    return parameters


def _outcome(results, quantity, limits):
    """(values, usable, ran away, what was analysed, stops by code) for each row."""
    if quantity not in results.columns and limits != "ran_away":
        numeric = [c for c in results.columns if pd.api.types.is_numeric_dtype(results[c].dtype)]
        raise ValueError(f"no output {quantity!r} in the results (numeric columns: "
                         f"{', '.join(map(str, numeric))})")
    if limits is not None and limits not in LIMITS:
        raise ValueError(f"limits is one of {', '.join(LIMITS)}, not {limits!r}")
    if "StopCode" in results.columns:
        codes = results["StopCode"].fillna("none").astype(str).to_numpy()
        ran = codes == RAN_AWAY
    else:
        codes = np.full(len(results), "none", dtype=object)
        ran = np.ones(len(results), dtype=bool)
    stops = {str(k): int(v) for k, v in pd.Series(codes).value_counts().sort_index().items()}
    if "StopCode" in results.columns and not ran.all() and limits is None:
        raise ValueError(f"{int((~ran).sum())} of {len(ran)} runs did not stop by neck_rate "
                         f"(stops: {stops}); choose limits='neck_rate' (only the runs that ran "
                         "away), 'ran_away' (the indicator) or 'limit_value' (the value at the "
                         "limit)")
    if limits == "ran_away":
        values = ran.astype(np.float64)
        what = "ran away (1 if the run stopped by neck_rate, else 0)"
    else:
        values = pd.to_numeric(results[quantity], errors="coerce").to_numpy(np.float64)
        what = {None: f"{quantity}", "neck_rate": f"{quantity} of the runs that stopped by "
                "neck_rate", "limit_value": f"{quantity}, a limit run's value as the limit left "
                "it"}[limits]
    usable = ran if limits == "neck_rate" else np.ones(len(results), dtype=bool)
    missing = usable & ~np.isfinite(values)
    if missing.any():
        raise ValueError(f"{int(missing.sum())} runs have no value of {quantity!r} (errors?)")
    return values, usable, ran, what, stops


def _interval(draws):
    tail = (1 - CONFIDENCE) / 2 * 100
    return np.percentile(draws, [tail, 100 - tail], axis=-1)


def _attrs(frame, results, quantity, limits, what, stops, resamples, seed, rows, method):
    units = results.attrs.get("units", {})
    frame.index.name = "parameter"
    frame.attrs.update(method=method, quantity=quantity, limits=limits, analysed=what,
                       unit=units.get(quantity, ""), stops=stops, resamples=resamples, seed=seed,
                       confidence=CONFIDENCE, interval="percentile bootstrap", rows_used=rows,
                       units={"limit_runs": "runs", "rows": "rows"})
    return frame


def _check_bootstrap(resamples, seed):
    if not isinstance(resamples, int) or resamples < 100:
        raise ValueError(f"resamples is a whole number of at least 100, not {resamples!r}")
    if not isinstance(seed, int) or seed < 0:
        raise ValueError(f"seed is a whole number from 0, not {seed!r}")


def sobol(results, quantity="Elongation", limits=None, parameters=None, resamples=1000, seed=0):
    """First-order (Saltelli 2010) and total (Jansen 1999) Sobol indices of ``quantity`` over
    the parameters of a saltelli design's results, with 95 % percentile-bootstrap intervals over
    the base rows (``resamples`` resamples from ``numpy.random.default_rng(seed)``).

    Returns a DataFrame indexed by parameter with S1, S1_low, S1_high, ST, ST_low, ST_high,
    limit_runs (the runs of the parameter's AB matrix that did not stop by neck_rate) and rows
    (base rows used); ``attrs`` hold the settings, the stops by code, the output's variance and
    S1_sum, the share of the variance the first-order effects explain."""
    _check_bootstrap(resamples, seed)
    parameters = _parameters(results, parameters, ("matrix",))
    values, usable, ran, what, stops = _outcome(results, quantity, limits)
    frame = results.assign(_y=values, _ok=usable, _ran=ran).sort_values("point")
    matrices = ["A", "B"] + [f"AB{j + 1}" for j in range(len(parameters))]
    found = set(frame["matrix"].astype(str))
    if found != set(matrices):
        raise ValueError(f"the matrices are {sorted(found)}, not A, B and AB1 .. "
                         f"AB{len(parameters)} of {len(parameters)} parameters "
                         f"({', '.join(parameters)})")
    blocks = {m: frame[frame["matrix"] == m] for m in matrices}
    n = len(blocks["A"])
    if any(len(b) != n for b in blocks.values()):
        raise ValueError("the matrices have different numbers of rows: an incomplete study")
    a_values = blocks["A"][parameters].to_numpy()
    for j, name in enumerate(parameters):
        if (blocks["A"][name].to_numpy() == blocks["B"][name].to_numpy()).all():
            raise ValueError(f"parameter {name!r} has no range: A and B agree in every row")
        ab = blocks[f"AB{j + 1}"][parameters].to_numpy()
        others = [i for i in range(len(parameters)) if i != j]
        if not (ab[:, others] == a_values[:, others]).all():
            raise ValueError(f"matrix AB{j + 1} is not A with column {name!r} from B: the "
                             "parameters are not those of the design, in its order")
    ok = np.logical_and.reduce([b["_ok"].to_numpy() for b in blocks.values()])
    if ok.sum() < MIN_SOBOL_ROWS:
        raise ValueError(f"{int(ok.sum())} usable base rows of {n}; the bootstrap needs at "
                         f"least {MIN_SOBOL_ROWS}")
    y = {m: b["_y"].to_numpy()[ok] for m, b in blocks.items()}
    m = int(ok.sum())
    draws = np.random.default_rng(seed).integers(0, m, size=(resamples, m))

    def indices(sel):
        fa, fb = y["A"][sel], y["B"][sel]
        both = np.concatenate([fa, fb], axis=-1)
        variance = np.var(both, axis=-1)
        # f(B) centred by the mean over A and B: the index is the same in expectation (the mean
        # of f(AB_j) - f(A) is 0), but an output far from 0 no longer scatters it.
        centred = fb - np.mean(both, axis=-1, keepdims=True)
        out = []
        for j in range(len(parameters)):
            fab = y[f"AB{j + 1}"][sel]
            s1 = np.mean(centred * (fab - fa), axis=-1) / variance
            st = 0.5 * np.mean((fa - fab) ** 2, axis=-1) / variance
            out.append((s1, st))
        return variance, out

    with np.errstate(divide="ignore", invalid="ignore"):
        variance, point = indices(slice(None))
        if not variance > 0:
            raise ValueError(f"{what} does not vary over the design: no index can be given")
        _, boot = indices(draws)
    rows = []
    for j, name in enumerate(parameters):
        s1_low, s1_high = _interval(boot[j][0])
        st_low, st_high = _interval(boot[j][1])
        limit = int((~blocks[f"AB{j + 1}"]["_ran"].to_numpy()).sum())
        rows.append((name, point[j][0], s1_low, s1_high, point[j][1], st_low, st_high, limit, m))
    out = pd.DataFrame(rows, columns=["parameter", "S1", "S1_low", "S1_high", "ST", "ST_low",
                                      "ST_high", "limit_runs", "rows"]).set_index("parameter")
    _attrs(out, results, quantity, limits, what, stops, resamples, seed, m, "sobol")
    out.attrs.update(variance=float(variance), S1_sum=float(out["S1"].sum()), base_rows=n,
                     first_order="Saltelli 2010", total="Jansen 1999")
    return out


def elementary_effects(results, quantity="Elongation", limits=None, parameters=None):
    """(effects per parameter as lists of (trajectory, effect), limit counts, what, stops) of a
    morris design's results: each step's change of the output over the unit step 1/2, signed by
    the direction the parameter moved."""
    parameters = _parameters(results, parameters, ("trajectory", "step"))
    values, usable, ran, what, stops = _outcome(results, quantity, limits)
    try:
        frame = results.assign(_y=values, _ok=usable, _ran=ran,
                               trajectory=results["trajectory"].astype(np.int64),
                               step=results["step"].astype(np.int64))
    except ValueError:
        raise ValueError("trajectory and step are whole numbers in a morris design's "
                         "results") from None
    frame = frame.sort_values(["trajectory", "step"])
    effects = {name: [] for name in parameters}
    limit_runs = dict.fromkeys(parameters, 0)
    for t, rows in frame.groupby("trajectory", sort=True):
        x = rows[parameters].to_numpy(np.float64)
        if len(rows) != len(parameters) + 1 or list(rows["step"]) != list(range(len(rows))):
            raise ValueError(f"trajectory {t} has steps {list(rows['step'])}, not 0 .. "
                             f"{len(parameters)}: an incomplete study or other parameters")
        y, ok, ran_row = rows["_y"].to_numpy(), rows["_ok"].to_numpy(), rows["_ran"].to_numpy()
        for s in range(1, len(rows)):
            moved = np.flatnonzero(x[s] != x[s - 1])
            if len(moved) != 1:
                raise ValueError(f"step {s} of trajectory {t} moves {len(moved)} parameters, "
                                 "not one: the parameters are not those of the design")
            name = parameters[moved[0]]
            if not (ran_row[s] and ran_row[s - 1]):
                limit_runs[name] += 1
            if ok[s] and ok[s - 1]:
                sign = 1.0 if x[s, moved[0]] > x[s - 1, moved[0]] else -1.0
                effects[name].append((t, (y[s] - y[s - 1]) / (0.5 * sign)))
    return effects, limit_runs, what, stops


def morris(results, quantity="Elongation", limits=None, parameters=None, resamples=1000, seed=0):
    """Morris screening of ``quantity`` over a morris design's results: per parameter mu_star
    (the mean absolute elementary effect) with its 95 % percentile-bootstrap interval over the
    effects, mu (the mean effect), sigma (their standard deviation), limit_runs (steps of the
    parameter with an end that did not stop by neck_rate) and effects (the number used). An
    effect is the output's change per unit step of the parameter's quantile coordinate (the step
    is 1/2 of the unit range), in the quantity's unit."""
    _check_bootstrap(resamples, seed)
    effects, limit_runs, what, stops = elementary_effects(results, quantity, limits, parameters)
    rng = np.random.default_rng(seed)
    rows, used = [], 0
    for name, pairs in effects.items():
        ee = np.array([e for _, e in pairs])
        if len(ee) < MIN_TRAJECTORIES:
            raise ValueError(f"parameter {name!r} has {len(ee)} usable elementary effects; the "
                             f"bootstrap needs at least {MIN_TRAJECTORIES} trajectories")
        boot = np.abs(ee)[rng.integers(0, len(ee), size=(resamples, len(ee)))].mean(axis=1)
        low, high = _interval(boot)
        rows.append((name, np.abs(ee).mean(), low, high, ee.mean(), ee.std(ddof=1),
                     limit_runs[name], len(ee)))
        used += len(ee)
    out = pd.DataFrame(rows, columns=["parameter", "mu_star", "mu_star_low", "mu_star_high",
                                      "mu", "sigma", "limit_runs", "effects"]
                       ).set_index("parameter")
    return _attrs(out, results, quantity, limits, what, stops, resamples, seed, used, "morris")
