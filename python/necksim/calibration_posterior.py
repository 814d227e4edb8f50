# SPDX-License-Identifier: GPL-3.0-or-later
"""``calibrate(..., method="mcmc")``: the posterior sampled, summarised and its result written.

See ``necksim.calibration_mcmc`` for what the sampler assumes and how convergence is judged.
"""

import math
import os
from dataclasses import dataclass, field

import numpy as np

from .calibration import CalibrationResult, _model_noise, _positive_int, _write_json
from .calibration_chain import read_chain, write_chain
from .calibration_data import NEWTON_PER_KG
from .calibration_mcmc import (AUTOCORRELATION_TIMES, BURN_IN_TIMES, NOISE_PRIOR,
                               PREDICTIVE_DRAWS, START_DRAWS, Curve, LogPosterior, Pool, run_chain,
                               statistics, summarise)
from .calibration_model import Map, Objective, ProgressLine
from .calibration_priors import bounds_prior, parse_priors

#: The method's priors where some are given (in place of METHOD's "uniform priors ...").
GIVEN_PRIORS = ("the priors given (\"priors\"), truncated to the bounds, elsewhere uniform "
                "within the bounds (log-uniform on a log scale)")

#: The method, as calibration.json names it.
METHOD = ("posterior sampled with emcee's ensemble sampler (differential-evolution moves); "
          "uniform priors within the bounds (log-uniform on a log scale); a Gaussian likelihood "
          "with sigma^2 the measurement noise squared (given, or sampled with a log-uniform "
          "prior) plus the model's own noise squared; 68 % and 95 % equal-tailed credible "
          "intervals after the burn-in")


@dataclass
class PosteriorResult(CalibrationResult):
    """A ``CalibrationResult`` of the sampler: ``parameters`` are the posterior medians (an
    integer cell's rounded), ``interval95`` the 95 % credible intervals, ``uncertainty`` the
    posterior standard deviations; besides them:

    Attributes:
        posterior: each parameter's (and a sampled noise's) "mean", "median", "interval68",
            "interval95", "std", in its unit (an integer cell's continuous value).
        correlations: the posterior correlation matrix of the sampled coordinates (log10 of a
            log-scale parameter), a dict of dicts.
        convergence: "tau" (integrated autocorrelation time per coordinate, steps),
            "acceptance", "burn_in", "thin", "steps", "walkers", "samples", "converged" and
            "warning" (a sentence, or None).
        band: the 95 % posterior-predictive band at the measured rows (two arrays, with the
            measurement and model noise) and the predictive median, or None when interrupted.
    """

    posterior: dict = field(default_factory=dict)
    priors: dict = field(default_factory=dict)
    correlations: dict = field(default_factory=dict)
    convergence: dict = field(default_factory=dict)
    band: dict = field(default_factory=dict, repr=False)
    chain: tuple = field(default=None, repr=False)
    settings: dict = field(default_factory=dict, repr=False)

    def to_json(self):
        found = super().to_json()
        found["posterior"] = self.posterior
        found["priors"] = self.priors
        found["correlations"] = self.correlations
        found["convergence"] = self.convergence
        return found

    def save(self, directory):
        """Writes calibration.json, best-run.json (the median board), chain.csv, corner.png
        and overlay.png (the 95 % posterior-predictive band and the residuals)."""
        from .calibration_pictures import corner_picture, overlay_picture
        os.makedirs(directory, exist_ok=True)
        free, positions, log_probs = self.chain
        write_chain(os.path.join(directory, "chain.csv"), self.settings, free, positions,
                    log_probs)
        _write_json(os.path.join(directory, "calibration.json"), self.to_json())
        _write_json(os.path.join(directory, "best-run.json"), self.run_file)
        if self.convergence["samples"] > 1:
            corner_picture(self, os.path.join(directory, "corner.png"))
        overlay_picture(self, os.path.join(directory, "overlay.png"))


class StepLine(ProgressLine):
    """The sampler's steps done, on a terminal's standard error only."""

    def __call__(self, step, steps):
        self.show(f"step {step} of {steps}")


def _start(problem, log_posterior, mapper, target, walkers, seed):
    """The walkers' start (the best of draws spread uniformly over the priors), their misfits
    and the model's own noise at the best of them."""
    rng = np.random.default_rng(seed)
    low, high = np.array(log_posterior.bounds).T
    shares = rng.random((START_DRAWS * walkers, len(low)))
    drawn = low + (high - low) * shares
    for i, prior in log_posterior.given:
        drawn[:, i] = prior.draw(shares[:, i])
    misfits = np.asarray(mapper(target, drawn[:, :len(problem.free)], record=False), float)
    # The misfit is the same function of the board whatever the noise: rank by it.
    best = np.argsort(misfits, kind="stable")[:walkers]
    start, misfits = drawn[best], misfits[best]
    best = target.board(start[int(np.argmin(misfits)), :len(problem.free)])
    own, _, _ = _model_noise(problem.model, best, mapper, problem.replicates,
                             problem.squares.residuals, problem.measured.weight)
    return start, misfits, own


def sample(problem, client=None, seed=0, walkers=32, steps=2000, resume=None, progress=None,
           priors=None):
    """Samples the posterior of a ``Problem`` (see ``calibrate``); ``steps`` is the chain's
    whole length, a resumed chain's steps counted in; ``progress`` a function (step, steps);
    ``priors`` the given priors' texts by name."""
    free, measured = problem.free, problem.measured
    noise_free = problem.sigma is None
    priors = parse_priors(free, priors, noise_free)
    dimensions = len(free) + noise_free
    walkers = _positive_int("walkers", walkers)
    steps = _positive_int("steps", steps)
    if walkers < 2 * dimensions:
        raise ValueError(f"walkers must be at least twice the sampled dimensions "
                         f"({dimensions}{', the noise among them' if noise_free else ''}): "
                         f"at least {2 * dimensions}, not {walkers}")
    previous = None
    if resume is not None:
        settings, positions, log_probs = read_chain(os.fspath(resume), free, noise_free)
        if settings.get("walkers") != walkers:
            raise ValueError(f"the chain has {settings.get('walkers')} walkers, not {walkers}")
        if settings.get("noise", {}).get("given") != problem.sigma:
            raise ValueError("the chain was sampled with another measurement noise")
        for parameter, prior, kept in zip(free, priors, settings.get("parameters", [])):
            text = None if prior is None else prior.text
            if kept.get("prior") != text:
                raise ValueError(f"the chain was sampled with another prior for "
                                 f"{parameter.name}: {kept.get('prior') or 'its bounds'}, not "
                                 f"{text or 'its bounds'}")
        noise_prior = priors[-1].text if noise_free and priors[-1] is not None else None
        if settings.get("noise", {}).get("prior_given") != noise_prior:
            raise ValueError(f"the chain was sampled with another prior for the noise: "
                             f"{settings['noise'].get('prior_given') or 'its bounds'}, not "
                             f"{noise_prior or 'its bounds'}")
        previous = (positions, log_probs)
        own = float(settings["noise"]["model"])
    unit = ("N" if measured.newton else "kG") if problem.absolute else "relative"
    in_unit = NEWTON_PER_KG if (problem.absolute and measured.newton) else 1.0
    line = StepLine() if progress is None else None
    shown = progress if progress is not None else line
    target = Objective(problem.model, free, None)
    mapper = Map(problem.jobs, client, target)
    interrupted = False
    try:
        if previous is None:
            probe = LogPosterior(target, free, measured.rows, problem.sigma, 0.0, priors)
            try:
                start, misfits, own = _start(problem, probe, mapper, target, walkers, seed)
            except KeyboardInterrupt:
                raise KeyboardInterrupt from None
            log_posterior = LogPosterior(target, free, measured.rows, problem.sigma, own, priors)
            start_lp = [log_posterior.from_misfit(u, s) for u, s in zip(start, misfits)]
            done = 0
        else:
            log_posterior = LogPosterior(target, free, measured.rows, problem.sigma, own, priors)
            start, start_lp = previous[0][-1], previous[1][-1]
            done = previous[0].shape[0] - 1
        remaining = max(steps - done, 0)

        def on_step(step):
            if shown is not None:
                shown(done + step, steps)
        positions, log_probs, interrupted = run_chain(
            log_posterior, start, start_lp, remaining, seed + done, Pool(mapper, log_posterior), on_step)
        if previous is not None:
            positions = np.concatenate([previous[0], positions[1:]])
            log_probs = np.concatenate([previous[1], log_probs[1:]])
        if line is not None:
            line.erase()
        found = summarise(positions)
        band = None
        if not interrupted:
            try:
                band = _band(problem, mapper, target, log_posterior, found["samples"], seed)
            except KeyboardInterrupt:
                interrupted = True
    finally:
        mapper.close()
    return _result(problem, found, positions, log_probs, own, band, interrupted, unit, in_unit,
                   seed, walkers, priors)


def _band(problem, mapper, target, log_posterior, samples, seed):
    """The 95 % posterior-predictive band: posterior draws simulated, each with a draw of the
    noise (measurement and model) added; and the draws' median simulated value."""
    rng = np.random.default_rng(seed + 1)
    chosen = samples[rng.choice(len(samples), min(PREDICTIVE_DRAWS, len(samples)),
                                replace=False)]
    simulated = np.asarray(mapper(Curve(target), chosen[:, :len(problem.free)], record=False),
                           dtype=float)
    sigma = np.sqrt([log_posterior.variance(u) for u in chosen])[:, None] / \
        np.sqrt(problem.measured.weight)[None, :]
    scale = 1.0 if problem.absolute else np.abs(simulated)
    drawn = simulated + sigma * scale * rng.standard_normal(simulated.shape)
    return {"low": np.nanquantile(drawn, 0.025, axis=0),
            "high": np.nanquantile(drawn, 0.975, axis=0),
            "median": np.nanmedian(simulated, axis=0)}


def _result(problem, found, positions, log_probs, own, band, interrupted, unit, in_unit, seed,
            walkers, priors):
    from .calibration_chain import _values
    from .calibration_fit import outcome

    free = problem.free
    noise_free = problem.sigma is None
    names = [p.name for p in free] + (["noise"] if noise_free else [])
    samples = found["samples"]
    stats = statistics(_values(free, samples)) if len(samples) else None
    posterior = {}
    for i, name in enumerate(names):
        posterior[name] = {key: (values[i].tolist() if stats else None)
                           for key, values in (stats or {}).items()}
    medians = [np.median(samples[:, i]) for i in range(len(free))] if len(samples) else \
        list(positions[-1][int(np.argmax(log_probs[-1])), :len(free)])
    target = Objective(problem.model, free, None)
    board = target.board(medians)
    comparison, run_file = outcome(problem, board)
    correlations = {}
    if len(samples) > 2:
        matrix = np.atleast_2d(np.corrcoef(samples, rowvar=False))
        correlations = {a: {b: float(matrix[i, j]) for j, b in enumerate(names)}
                        for i, a in enumerate(names)}
    tau = [float(t) if math.isfinite(t) else None for t in found["tau"]]
    warning = None
    if not found["converged"]:
        worst = max((t for t in tau if t is not None), default=math.inf)
        needed = f"{AUTOCORRELATION_TIMES} x {worst:.3g} = " \
            f"{math.ceil(AUTOCORRELATION_TIMES * worst)} steps" if math.isfinite(worst) else \
            "an autocorrelation time could not be estimated"
        kept = found["steps"] - found["burn_in"]
        warning = (f"the chain after its burn-in ({kept} steps) is shorter than "
                   f"{AUTOCORRELATION_TIMES} autocorrelation times ({needed}): its intervals "
                   "are not to be trusted; continue it with more steps")
    convergence = {"tau": dict(zip(names, tau)), "acceptance": found["acceptance"],
                   "burn_in": found["burn_in"], "thin": found["thin"], "steps": found["steps"],
                   "walkers": walkers, "samples": int(len(samples)),
                   "converged": found["converged"], "warning": warning,
                   "rule": f"burn-in {BURN_IN_TIMES} x max(tau) (at most half the chain), "
                           f"thinning min(tau) / 2, converged at {AUTOCORRELATION_TIMES} x "
                           "max(tau) steps"}
    given = problem.sigma
    noise = {"measured": (posterior["noise"]["median"] if noise_free and stats else given),
             "estimated": noise_free, "model": own * in_unit, "replicates": problem.replicates,
             "unit": unit, "prior": list(NOISE_PRIOR) if noise_free else None,
             "prior_given": (priors[-1].describe() if noise_free and priors[-1] is not None
                             else None)}
    if noise["measured"] is not None and not noise_free:
        noise["measured"] = given * in_unit
    prior_texts = {p.name: {"prior": bounds_prior(p) if prior is None else prior.describe(),
                            "given": prior is not None} for p, prior in zip(free, priors)}
    method = METHOD if not any(priors) else METHOD.replace(
        "uniform priors within the bounds (log-uniform on a log scale)", GIVEN_PRIORS)
    notes = {p.name: (["an integer cell: sampled continuously, run at the rounded value"]
                      if p.integer else []) for p in free}
    result = PosteriorResult(
        parameters={p.name: board[p.name] for p in free},
        misfit=float(problem.model.objective(problem.measured.y,
                                             comparison["simulated"].to_numpy())),
        evaluations=int((positions.shape[0] - 1 + START_DRAWS) * walkers), shape=problem.measured.shape,
        uncertainty={name: (posterior[name]["std"] if stats else math.inf)
                     for name in names[:len(free)]},
        run_file=run_file, comparison=comparison, interrupted=interrupted, method=method,
        interval95={name: (posterior[name]["interval95"] if stats else None)
                    for name in names[:len(free)]},
        interval_method={p.name: "posterior" for p in free}, interval_notes=notes,
        noise=noise, posterior=posterior, priors=prior_texts, correlations=correlations,
        convergence=convergence,
        band=band, chain=(free, positions, log_probs),
        settings={"walkers": walkers, "steps": int(positions.shape[0] - 1), "seed": seed,
                  "parameters": [{"name": p.name, "low": p.low, "high": p.high, "log": p.log,
                                  "integer": p.integer,
                                  "prior": None if prior is None else prior.text}
                                 for p, prior in zip(free, priors)],
                  "noise": {"given": given, "absolute": problem.absolute, "model": own,
                            "unit": unit, "prior": noise["prior"],
                            "prior_given": (priors[-1].text if noise["prior_given"] else None)},
                  "moves": "DEMove 0.8, DESnookerMove 0.2"})
    if band is not None:
        for key in ("low", "high", "median"):
            result.comparison[f"predictive_{key}"] = band[key]
    return result
