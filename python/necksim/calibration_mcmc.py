# SPDX-License-Identifier: GPL-3.0-or-later
"""The calibration's posterior: emcee's affine-invariant ensemble sampler over the free parameters.

What the sampler assumes:

* **Priors** uniform in each free parameter's search coordinate within its bounds: uniform in the
  value, or in log10 of it (log-uniform) on a ``:log`` scale; or the prior given for it (see
  ``necksim.calibration_priors``), truncated to the bounds. An integer cell is sampled as a
  continuous value and run at its rounded value, so its posterior is a histogram of bands one
  unit wide.
* **Likelihood** Gaussian in the calibration's residuals e (relative, or in the measured unit for
  an absolute noise), independent between rows, each row's variance sigma^2 / w with its weight
  w: log L = -S / (2 sigma^2) - (n / 2) log sigma^2, S = sum(w e^2). sigma^2 is the measurement
  noise squared plus the model's own noise squared (the scatter of replicates of the starting
  walkers' best board under perturbations far below any measurement's precision). The
  measurement noise is the one given, or a free parameter with a log-uniform prior on
  ``NOISE_PRIOR`` (relative) sampled with the others.
* **Moves** differential-evolution moves (emcee's DEMove 80 %, DESnookerMove 20 %): they need no
  gradient and no tuning, and mix faster than the stretch move in one to five dimensions.

Every step evaluates all walkers' proposals as one batch of points on the study's pool or a Dask
cluster (emcee's ``pool``, through the calibration's map). The same seed gives the same chain on
either. The walkers start at the best ``walkers`` of ``START_DRAWS`` * walkers boards drawn
from the priors (seeded), ranked by their misfit: a walker started far out in a narrow
posterior's tail is slow to join the others, since a difference of two walkers near each other
barely moves it.

Convergence: the integrated autocorrelation time tau of every coordinate (emcee's estimate over
the walkers), the acceptance fraction, and a warning when the chain after its burn-in is
shorter than ``AUTOCORRELATION_TIMES`` times the largest tau. The burn-in is ``BURN_IN_TIMES``
* max(tau) steps (at most half of the chain), tau estimated over the whole chain and then again
over the chain after that burn-in (the walkers' start is far from the posterior, and its
transient inflates the first estimate); the rest is thinned by min(tau) / 2 steps.
"""

import math

import numpy as np

#: The prior of a free measurement noise: log-uniform between these relative amounts.
NOISE_PRIOR = (1e-4, 1.0)
#: A chain shorter than this many autocorrelation times is not trusted (a warning says so).
AUTOCORRELATION_TIMES = 50
#: The burn-in, in autocorrelation times.
BURN_IN_TIMES = 2
#: Posterior draws simulated for the posterior-predictive band.
PREDICTIVE_DRAWS = 100
#: The start's draws from the priors, per walker.
START_DRAWS = 4
#: Quantiles of the credible intervals.
QUANTILES = {"interval68": (0.15865525393145707, 0.8413447460685429),
             "interval95": (0.025, 0.975)}


def moves():
    import emcee
    return [(emcee.moves.DEMove(), 0.8), (emcee.moves.DESnookerMove(), 0.2)]


class Pool:
    """emcee's pool: each step's proposals mapped as one batch of the log posterior (which emcee's
    function only wraps) over the calibration's map (the study's pool or a Dask client)."""

    def __init__(self, mapper, log_posterior):
        self.mapper = mapper
        self.log_posterior = log_posterior

    def map(self, _, items):
        return self.mapper(self.log_posterior, items, record=False)


def run_chain(log_posterior, start, log_prob, steps, seed, pool=None, on_step=None):
    """Samples ``steps`` steps from ``start`` (walkers x dimensions, their log posteriors
    ``log_prob``). Returns (positions, log posteriors, interrupted): the start and every step
    done, so (done + 1) x walkers x dimensions; Ctrl+C ends it after the last whole step."""
    import emcee

    start = np.asarray(start, dtype=float)
    walkers, dimensions = start.shape
    sampler = emcee.EnsembleSampler(walkers, dimensions, log_posterior, pool=pool, moves=moves())
    sampler.random_state = np.random.RandomState(seed % 2**32).get_state()
    interrupted = False
    try:
        for state in sampler.sample(emcee.State(start, log_prob=np.asarray(log_prob, float)),
                                    iterations=steps):
            if on_step is not None:
                on_step(sampler.iteration)
    except KeyboardInterrupt:
        interrupted = True
    done = sampler.iteration
    log_prob = np.asarray(log_prob, float)
    if done == 0:  # emcee keeps no chain before its first step
        return start[None], log_prob[None], interrupted
    positions = np.concatenate([start[None], sampler.get_chain()[:done]])
    log_probs = np.concatenate([log_prob[None], sampler.get_log_prob()[:done]])
    return positions, log_probs, interrupted


def summarise(positions):
    """The convergence and the posterior sample of a chain (steps + 1) x walkers x dimensions:
    a dict of tau (per coordinate), acceptance, burn_in, thin, converged, and the thinned
    samples after the burn-in (samples x dimensions)."""
    chain = positions[1:]
    steps, walkers, dimensions = chain.shape
    moved = np.any(positions[1:] != positions[:-1], axis=2)
    acceptance = float(moved.mean()) if steps else 0.0
    tau = _tau(chain)
    burn_in = _burn_in(tau, steps)
    # The start's transient inflates the first estimate: tau again over the chain after it.
    if burn_in and steps - burn_in >= 2:
        tau = _tau(chain[burn_in:])
        burn_in = max(burn_in, _burn_in(tau, steps))
    worst = float(np.max(tau)) if np.all(np.isfinite(tau)) else math.inf
    kept = steps - burn_in
    thin = max(1, int(np.min(tau) / 2)) if np.all(np.isfinite(tau)) else 1
    samples = chain[burn_in::thin].reshape(-1, dimensions)
    return {"tau": tau, "acceptance": acceptance, "burn_in": burn_in, "thin": thin,
            "converged": bool(math.isfinite(worst) and kept >= AUTOCORRELATION_TIMES * worst),
            "steps": steps, "walkers": walkers, "samples": samples}


def _tau(chain):
    """Each coordinate's integrated autocorrelation time in steps (NaN below two steps)."""
    import emcee
    if chain.shape[0] < 2:
        return np.full(chain.shape[2], math.nan)
    # A coordinate no walker has moved along yet has no autocorrelation: NaN, not a warning.
    with np.errstate(invalid="ignore", divide="ignore"):
        tau = emcee.autocorr.integrated_time(chain, tol=0, quiet=True)
    return np.asarray(tau, dtype=float)


def _burn_in(tau, steps):
    if not np.all(np.isfinite(tau)):
        return steps // 2
    return min(steps // 2, math.ceil(BURN_IN_TIMES * float(np.max(tau))))


def statistics(values):
    """Mean, median, standard deviation and the credible intervals of samples x dimensions."""
    found = {"mean": values.mean(axis=0), "median": np.median(values, axis=0),
             "std": values.std(axis=0, ddof=1) if len(values) > 1 else np.full(values.shape[1],
                                                                                math.inf)}
    for name, (low, high) in QUANTILES.items():
        found[name] = np.stack([np.quantile(values, low, axis=0),
                                np.quantile(values, high, axis=0)], axis=1)
    return found


class LogPosterior:
    """The log posterior of a walker's coordinates (the free parameters' search coordinates,
    then log10 of the measurement noise when it is free); picklable for Dask. Outside the
    priors' bounds it is -inf without running the model."""

    def __init__(self, objective, free, rows, noise, model_noise, priors=None):
        self.objective = objective
        # The given priors (None where a parameter keeps its bounds' prior) narrow the bounds
        # to their support and weigh the coordinates within it.
        # A sampled noise's given prior comes after the free parameters'.
        self.priors = list(priors) if priors is not None else [None] * len(free)
        self.given = [(i, prior) for i, prior in enumerate(self.priors) if prior is not None]
        self.bounds = [parameter.bounds() if prior is None else prior.bounds
                       for parameter, prior in zip(free, self.priors)]
        self.rows = rows
        self.noise = noise  # the measurement noise, None when it is sampled
        self.model_variance = model_noise ** 2
        if noise is None:
            given = self.priors[len(free)] if len(self.priors) > len(free) else None
            self.bounds.append(tuple(math.log10(b) for b in NOISE_PRIOR) if given is None
                               else given.bounds)

    def variance(self, u):
        sigma = 10.0 ** u[-1] if self.noise is None else self.noise
        return sigma * sigma + self.model_variance

    def inside(self, u):
        return all(low <= x <= high for x, (low, high) in zip(u, self.bounds))

    def from_misfit(self, u, misfit):
        if not self.inside(u):
            return -math.inf
        variance = self.variance(u)
        found = -0.5 * misfit / variance - 0.5 * self.rows * math.log(variance)
        for i, prior in self.given:
            found += prior.log_density(u[i])
        return found

    def __call__(self, u):
        u = [float(x) for x in u]
        if not self.inside(u):
            return -math.inf
        return self.from_misfit(u, self.objective(u[:len(self.bounds) - (self.noise is None)]))

    # As a mapped function (necksim.calibration_model.evaluate) over an Objective.
    def request(self, u):
        u = [float(x) for x in u]
        return self.objective.request(u[:len(self.bounds) - (self.noise is None)]) \
            if self.inside(u) else None

    def value(self, u, simulated):
        if simulated is None:
            return -math.inf
        u = [float(x) for x in u]
        k = len(self.bounds) - (self.noise is None)
        return self.from_misfit(u, self.objective.value(u[:k], simulated))


class Curve:
    """The simulated ordinates of a walker's board (picklable for Dask)."""

    def __init__(self, objective):
        self.objective = objective

    def __call__(self, u):
        return self.objective.model.simulate(self.objective.board(u))

    def request(self, u):
        return self.objective.request(u)

    def value(self, u, simulated):
        return simulated

