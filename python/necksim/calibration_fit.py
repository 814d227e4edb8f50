# SPDX-License-Identifier: GPL-3.0-or-later
"""``calibrate``: the search, the model's own noise and the intervals, one after the other."""

import math
import os

import pandas as pd

from .calibration import (METHOD, CalibrationResult, _free_parameters, _model_noise,
                          _positive_int, _typed_board, parse_noise)
from .calibration_data import NEWTON_PER_KG, SHAPES, Measured, measured_data
from .calibration_intervals import intervals
from .calibration_model import Map, Model, Objective, ProgressLine, WeightedSquares


#: The calibration's methods: the fit with its intervals, or the posterior's sampler.
METHODS = ("fit", "mcmc")


class Problem:
    """The checked pieces every method works on: the measured data, the free parameters, the
    model, the misfit, the noise given (in kG for a load in N), the threads and replicates."""

    def __init__(self, **pieces):
        self.__dict__.update(pieces)


def setup(data, parameters, base, mode, objective, noise, jobs, replicates):
    """A ``Problem`` from calibrate's arguments; anything wrong is one ValueError."""
    measured = data if isinstance(data, Measured) else measured_data(data)
    free = _free_parameters(parameters)
    sigma, absolute = parse_noise(noise)
    replicates = _positive_int("replicates", replicates, allow_zero=True)
    jobs = len(os.sched_getaffinity(0)) if jobs is None else _positive_int("jobs", jobs)
    if absolute and measured.newton:
        sigma /= NEWTON_PER_KG  # the load is compared in kG
    if measured.rows < len(free):
        raise ValueError(f"{measured.rows} measured points cannot determine {len(free)} free "
                         "parameters")
    base_texts = _typed_board(base or {})
    for parameter in free:
        base_texts.pop(parameter.name, None)
    _, swept, _ = SHAPES[measured.shape]
    if swept is not None and swept in {p.name for p in free}:
        raise ValueError(f"{swept} is set by each data point of a "
                         f"{measured.shape.replace('_', ' ')}; it cannot be a free parameter")
    if mode is not None:
        from ._program import MODES
        if mode not in MODES:
            raise ValueError(f"unknown mode {mode!r} (one of {', '.join(MODES)})")
    squares = WeightedSquares(measured.weight, absolute)
    model = Model(measured, base_texts, mode, objective or squares)
    return Problem(measured=measured, free=free, sigma=sigma, absolute=absolute, jobs=jobs,
                   replicates=replicates, base_texts=base_texts, mode=mode, squares=squares,
                   model=model)


def outcome(problem, board):
    """(the comparison of measured and simulated values, the run file) of a board."""
    measured = problem.measured
    simulated = problem.model.simulate(board)
    x_column, _, _ = SHAPES[measured.shape]
    columns = {x_column: measured.x, "measured": measured.y, "simulated": simulated}
    if (measured.weight != 1).any():
        columns["weight"] = measured.weight
    fitted = {parameter.name: board[parameter.name] for parameter in problem.free}
    run_parameters = dict(problem.base_texts)
    run_parameters.update(_typed_board(fitted))
    run_file = {"format": "necksim-run/1", "decimal_separator": ".",
                "mode": problem.mode or "none", "parameters": run_parameters}
    return pd.DataFrame(columns), run_file


def calibrate(data, parameters, base=None, mode=None, objective=None, client=None, seed=0,
              maxiter=30, popsize=8, polish=True, jobs=None, profile_points=3, noise=None,
              replicates=6, progress=None, method="fit", walkers=32, steps=2000, resume=None,
              priors=None):
    """Fits free board parameters to measured data and gives each a 95 % interval.

    Args:
        data: a pandas DataFrame of measured points: ``Elongation`` with ``Load_kG`` or
            ``Load_N`` (a load curve), ``LoadingRate_1_s`` (1/s) with ``Elongation`` (a rate
            table), or ``Temperature_K`` (K) with ``Elongation`` (a temperature table), or what
            ``necksim.calibration_data.read_measured`` read from a CSV file;
            optionally ``Weight`` (a row of weight w counts w times) and several rows per
            condition (replicate specimens, each its own residual).
        parameters: each free parameter's name mapped to its bounds ``(low, high)`` or
            ``(low, high, "log")``, in the parameter's unit; integer cells are searched over
            integers (typed as integer texts).
        base: the other board parameters (name -> text or number), typed before the free ones;
            absent ones keep their defaults. Stop settings belong here (for example a
            ``CycleLimit`` of 200000 and an ``ElongationTarget`` of 100, so that every run ends
            by neck rate or neck strain).
        mode: a mode name ("none", "rate", "temperature", "mea") or None.
        objective: a function (measured, simulated) -> misfit over two float arrays, simulated
            NaN where not reached; default the weighted sum of squared relative residuals (in
            the measured unit for an absolute noise). The intervals read a misfit as a sum of
            squares in the unit of the noise.
        client: a ``dask.distributed.Client`` to evaluate the candidates on a cluster; default
            local threads.
        seed: the optimiser's seed: the same seed and data give the same result.
        maxiter, popsize: differential evolution's generations and population factor (the
            population is popsize times the number of free parameters); whole numbers >= 1.
        polish: follow the global search with a bounded Powell search from its best point.
        jobs: local threads (default: the processors this process may use).
        profile_points: misfit evaluations on each side of the optimum along each parameter
            for the quadratic form (the pairs' diagonal points come on top); 0 skips the
            intervals.
        noise: the measurement noise where it is known: a relative standard deviation (0.01
            for 1 %), or ``(sigma, "absolute")`` in the measured column's unit (kG or N for a
            load curve). Default: estimated from the best misfit as sqrt(S_min / (n - p)), with
            n - p degrees of freedom (n measured rows, p free parameters). With few points or a
            model that can follow the noise the estimate is low: give it when you know it.
        replicates: runs of the best board with the loading rate (a table's swept value)
            changed by k * 1e-12 relative (k = 1 .. replicates), whose scatter is the model's own
            noise; 0 counts none.
        progress: a function (evaluations, best misfit) called after every evaluation (the
            sampler's: (step, steps) after every step); default: a progress line on a
            terminal's standard error.
        method: "fit" (the search and its intervals) or "mcmc" (the posterior sampled).
        walkers, steps: the sampler's walkers (at least twice the sampled dimensions, the noise
            counted where it is sampled) and the chain's steps, a resumed chain's counted in.
        resume: a ``chain.csv`` of an earlier sampler run to continue (the same free
            parameters, walkers, noise and priors).
        priors: the sampler's priors of some free parameters, each name mapped to a
            distribution text as a study design's ``vary=`` takes it (``"uniform(a,b)"``,
            ``"loguniform(a,b)"``, ``"normal(mu,sd)"``, ``"normal(mu,sd,low,high)"``) or
            ``"lognormal(mu,sd)"`` (``"lognormal(mu,sd,low,high)"``: the natural logarithm of the
            value normal), in the parameter's unit and truncated to its bounds (see
            ``necksim.calibration_priors``); the others keep the prior of their bounds.

    Returns:
        a ``CalibrationResult``. The method (``METHOD``, the same in the guide): each parameter's
        95 % interval comes from a quadratic form fitted to the misfit around the optimum, with
        the covariance sigma^2 C^-1, which takes the correlations between parameters into
        account; where that form is ill-conditioned (not positive definite, parameters
        correlated too closely, a form that does not explain the sampled misfits) or the
        parameter is an integer cell, from a profile of the misfit: the fit re-optimised with
        the parameter held at a ladder of values, the interval where the profiled misfit stays
        within the 95 % threshold. sigma^2 is the measurement noise squared (given, or
        estimated with n - p degrees of freedom: then Student's t quantile) plus the model's own
        noise squared; a rise of the misfit counts beyond q^2 sigma^2 plus 1.96 sqrt(2) tau, tau
        the standard deviation of the replicates' misfits (the misfit's own noise), in both
        methods. ``interval_method`` says which method each interval comes from.

    ``method="mcmc"`` samples the posterior instead (see ``necksim.calibration_mcmc``) with
    ``walkers`` walkers of ``steps`` steps each, continuing the chain of a ``chain.csv`` given
    as ``resume``; maxiter, popsize, polish and profile_points then play no part.

    Ctrl+C stops the search cleanly: the result is then the best board seen so far, with
    ``interrupted`` True. Bad data or parameters raise one ``ValueError`` saying what is wrong.
    """
    if method not in METHODS:
        raise ValueError(f"method must be one of {', '.join(METHODS)}, not {method!r}")
    problem = setup(data, parameters, base, mode, objective, noise, jobs, replicates)
    if method == "mcmc":
        from .calibration_posterior import sample
        return sample(problem, client=client, seed=seed, walkers=walkers, steps=steps,
                      resume=resume, progress=progress, priors=priors)
    if priors is not None:
        raise ValueError("priors are the sampler's: give them with method='mcmc'")
    from scipy.optimize import differential_evolution, minimize

    maxiter = _positive_int("maxiter", maxiter)
    popsize = _positive_int("popsize", popsize)
    profile_points = _positive_int("profile_points", profile_points, allow_zero=True)
    measured, free, model, squares = problem.measured, problem.free, problem.model, problem.squares
    sigma, absolute, jobs = problem.sigma, problem.absolute, problem.jobs
    replicates = problem.replicates
    line = ProgressLine() if progress is None else None
    target = Objective(model, free, progress if progress is not None else line)
    mapper = Map(jobs, client, target)
    bounds = [parameter.bounds() for parameter in free]
    integrality = [parameter.integer and not parameter.log for parameter in free]
    interrupted = False
    u_best = None
    found = None
    try:
        try:
            search = differential_evolution(
                target, bounds, seed=seed, maxiter=maxiter, popsize=popsize, polish=False,
                workers=lambda _, us: mapper(target, us), updating="deferred", init="latinhypercube", tol=1e-3,
                integrality=integrality if any(integrality) else None)
            u_best = list(search.x)
            if polish:
                local = minimize(target, u_best, method="Powell", bounds=bounds,
                                 options={"maxfev": 20 * len(free), "xtol": 1e-3, "ftol": 1e-4})
                if local.fun <= search.fun:
                    u_best = list(local.x)
        except KeyboardInterrupt:
            interrupted = True
        finally:
            if line is not None:
                line.erase()
        best_misfit, best_board = target.best
        if best_board is None:
            raise KeyboardInterrupt
        if u_best is not None:
            # Integer coordinates are rounded in the board: compare on the board itself.
            best_board = target.board(u_best)
            best_misfit = model.misfit(best_board)
            if target.best[0] < best_misfit:
                best_misfit, best_board = target.best
        coordinates = [free_one.coordinate(math.log10(best_board[free_one.name])
                                           if free_one.log else best_board[free_one.name])
                       for free_one in free]
        found = None
        if profile_points > 0 and not interrupted:
            try:
                own, typical, spread = _model_noise(model, best_board, mapper, replicates,
                                                    squares.residuals, measured.weight)
                found = intervals(lambda us: list(mapper(target, us)), free, coordinates,
                                  best_misfit, measured.rows, sigma, own, profile_points,
                                  reference=typical, misfit_noise=spread)
            except KeyboardInterrupt:
                interrupted = True
    finally:
        mapper.close()
    comparison, run_file = outcome(problem, best_board)
    fitted = {parameter.name: best_board[parameter.name] for parameter in free}
    result = CalibrationResult(parameters=fitted, misfit=best_misfit,
                               evaluations=target.evaluations,
                               uncertainty={p.name: math.inf for p in free}, run_file=run_file,
                               comparison=comparison, shape=measured.shape,
                               interrupted=interrupted, method=METHOD)
    unit = ("N" if measured.newton else "kG") if absolute else "relative"
    in_unit = NEWTON_PER_KG if (absolute and measured.newton) else 1.0
    if found is not None:
        result.uncertainty.update(found.uncertainty)
        result.interval95 = found.interval95
        result.interval_method = found.method
        result.interval_notes = found.notes
        result.profiles = found.profiles
        result.noise = {"sigma": found.sigma * in_unit, "measured": found.noise * in_unit,
                        "estimated": found.noise_estimated,
                        "degrees_of_freedom": found.degrees_of_freedom,
                        "model": found.model_noise * in_unit, "replicates": replicates,
                        "unit": unit}
    else:
        result.interval95 = {p.name: None for p in free}
        result.interval_method = {p.name: "none" for p in free}
    return result
