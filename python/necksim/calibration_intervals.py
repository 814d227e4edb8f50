# SPDX-License-Identifier: GPL-3.0-or-later
"""The calibration's 95 % intervals: a quadratic form of the misfit, or its profile.

The misfit S is a weighted sum of squared residuals e (relative, or in the measured unit for an
absolute noise). With the residuals' variance per unit weight sigma^2, chi-square is S / sigma^2.

* **Quadratic form.** Around the optimum, S = S0 + g.d + d.C.d is fitted by least squares in the
  search coordinates d (a value, or log10 of it on a log scale, minus the optimum) to the misfit
  at +-k h along every axis (k = 1 .. points) and at the four diagonal points of every pair; each
  axis step h is chosen where S rises by one to eight sigma^2 (the model is chaotic: second
  differences at a tiny step measure its noise). The covariance is sigma^2 C^-1, the interval
  the optimum +- q standard deviations (back through 10^u on a log scale).
* **Profile.** The parameter is held at a ladder of values on each side of the optimum and the
  others re-optimised at each (a pattern search from the quadratic form's conditional optimum);
  the interval is where the profiled misfit stays within q^2 sigma^2 of its minimum, the ends
  interpolated between the ladder's last point inside and first outside (linearly in the square
  root of the rise), or the search
  bound where the ladder reaches it first.

A parameter gets the profile where it is an integer cell (no curvature below its step) or where
the quadratic form cannot be trusted: not positive definite, parameters correlated so closely
that the correlation matrix's condition number exceeds ``MAX_CONDITION``, a form that explains
less than ``MIN_EXPLAINED`` of the sampled misfits' variation, or a misfit that at the form's
interval ends (the others at their conditional optimum) rises by less than ``END_RISE`` of the
threshold. Otherwise the quadratic form.

sigma^2 is the given noise squared plus the model's own noise squared (``model_noise``: the
scatter of the best board's simulated values under perturbations far below any measurement's
precision); then q is the normal quantile 1.96 (chi-square with one degree of freedom, 3.84, for
the profile). Without a given noise, sigma^2 is estimated as S_min / (n - p) with n - p degrees
of freedom (at least the model's own noise), and q is Student's t quantile with n - p degrees of
freedom (the profile's threshold F(1, n - p)). With n = p and no noise no interval is given.
Both methods count a rise of the misfit beyond q^2 sigma^2 plus the margin of the misfit's own
noise (see ``intervals``), so that they agree where the misfit is quadratic.
"""

import math
from dataclasses import dataclass, field

import numpy as np

#: The first step of the quadratic form's axes, as a fraction of each search range.
STEP_FRACTION = 0.05
#: Above this condition number of the parameters' correlation matrix the form is ill-conditioned.
MAX_CONDITION = 1e4
#: The form must explain at least this fraction of the sampled misfits' variation.
MIN_EXPLAINED = 0.9
#: The profile's ladder: held values at these multiples of the axis step on each side, then
#: the wider rungs, then the search bound, where the misfit has not yet left the threshold.
LADDER = (0.5, 1.0, 1.5, 2.0, 3.0)
LADDER_WIDER = (4.5, 6.0, 9.0, 12.0)
#: A quadratic interval's end must raise the misfit by at least this fraction of the threshold.
END_RISE = 0.9
#: Pattern-search rounds of the profile's re-optimisation (each halves the steps).
PROFILE_ROUNDS = 3


@dataclass(frozen=True)
class Free:
    """A free parameter: its name, search bounds in its unit, log scale, integer cell."""

    name: str
    low: float
    high: float
    log: bool = False
    integer: bool = False

    def to_value(self, u):
        value = 10.0 ** u if self.log else float(u)
        value = min(max(value, self.low), self.high)
        return int(round(value)) if self.integer else value

    def coordinate(self, u):
        """The search coordinate of the value the board gets for u."""
        value = self.to_value(u)
        return math.log10(value) if self.log else float(value)

    def bounds(self):
        if self.log:
            return (math.log10(self.low), math.log10(self.high))
        return (float(self.low), float(self.high))

    def clamp(self, u):
        low, high = self.bounds()
        return min(max(u, low), high)


@dataclass
class Intervals:
    """Each parameter's 95 % interval and its method, and the noise they rest on."""

    interval95: dict = field(default_factory=dict)
    method: dict = field(default_factory=dict)
    uncertainty: dict = field(default_factory=dict)
    notes: dict = field(default_factory=dict)
    sigma: float = math.nan  # the residuals' standard deviation used, per unit weight
    noise: float = math.nan  # the measurement noise: given, or estimated
    noise_estimated: bool = True
    degrees_of_freedom: int = 0
    model_noise: float = 0.0
    quantile: float = math.nan
    profiles: dict = field(default_factory=dict)


def noise_budget(misfit, rows, p, noise, model_noise):
    """(sigma, measurement noise, estimated?, degrees of freedom, q, q_profile^2) of the
    intervals, sigma None where nothing can be estimated."""
    from scipy import stats

    dof = rows - p
    if noise is not None:
        sigma = math.sqrt(noise * noise + model_noise * model_noise)
        return sigma, noise, False, dof, stats.norm.ppf(0.975), stats.chi2.ppf(0.95, 1)
    if dof <= 0:
        return None, math.nan, True, dof, math.nan, math.nan
    total = max(misfit / dof, model_noise * model_noise)
    measured = math.sqrt(max(total - model_noise * model_noise, 0.0))
    return (math.sqrt(total), measured, True, dof, stats.t.ppf(0.975, dof),
            stats.f.ppf(0.95, 1, dof))


def _steps(evaluate, free, u_best, misfit, variance):
    """Each axis step: where the misfit rises by one to eight variances, halving or doubling
    from STEP_FRACTION of the range."""
    p = len(free)
    steps = [STEP_FRACTION * (high - low) for low, high in (q.bounds() for q in free)]
    for _ in range(6):
        trial = []
        for i in range(p):
            for sign in (-1, 1):
                u = list(u_best)
                u[i] = free[i].clamp(u_best[i] + sign * steps[i])
                trial.append(u)
        rises = evaluate(trial)
        settled = True
        for i in range(p):
            rise = (rises[2 * i] + rises[2 * i + 1]) / 2 - misfit
            low, high = free[i].bounds()
            if rise < variance and steps[i] < 0.25 * (high - low):
                steps[i] *= 2
                settled = False
            elif rise > 8 * variance and steps[i] > 0.002 * (high - low):
                steps[i] /= 2
                settled = False
        if settled:
            break
    for i, parameter in enumerate(free):
        if parameter.integer and not parameter.log:
            steps[i] = max(1.0, float(round(steps[i])))
    return steps


def quadratic_form(evaluate, free, u_best, misfit, steps, points):
    """(S0, g, C, explained fraction, roughness, sampled offsets, misfits) of the least-squares
    quadratic form around the optimum; the roughness is the standard deviation of the sampled
    misfits about the form (the misfit's noise at the scale of the steps)."""
    p = len(free)
    offsets = []
    for i in range(p):
        for k in range(1, points + 1):
            for sign in (-1, 1):
                d = [0.0] * p
                d[i] = sign * k * steps[i]
                offsets.append(d)
    for i in range(p):
        for j in range(i + 1, p):
            for si in (-1, 1):
                for sj in (-1, 1):
                    d = [0.0] * p
                    d[i], d[j] = si * steps[i], sj * steps[j]
                    offsets.append(d)
    candidates = [[free[i].clamp(u_best[i] + d[i]) for i in range(p)] for d in offsets]
    values = evaluate(candidates)
    # The offsets the boards really got: an integer cell's value is rounded, a bound clamps.
    real = [[free[i].coordinate(u[i]) - free[i].coordinate(u_best[i]) for i in range(p)]
            for u in candidates]
    rows = [[0.0] * p] + real
    misfits = np.asarray([misfit] + list(values), dtype=float)
    pairs = [(i, j) for i in range(p) for j in range(i, p)]
    design = np.asarray([[1.0] + list(d) + [d[i] * d[j] for i, j in pairs] for d in rows])
    coefficients, *_ = np.linalg.lstsq(design, misfits, rcond=None)
    curvature = np.zeros((p, p))
    for (i, j), c in zip(pairs, coefficients[1 + p:]):
        if i == j:
            curvature[i, i] = c
        else:
            curvature[i, j] = curvature[j, i] = c / 2
    spread = float(np.sum((misfits - misfits.mean()) ** 2))
    left = float(np.sum((design @ coefficients - misfits) ** 2))
    explained = 1.0 - left / spread if spread > 0 else 0.0
    free_points = len(misfits) - design.shape[1]
    roughness = math.sqrt(left / free_points) if free_points > 0 else 0.0
    return (coefficients[0], coefficients[1:1 + p], curvature, explained, roughness, rows,
            misfits)


def trustworthy(curvature, explained):
    """Whether the quadratic form can give the intervals (see the module's note)."""
    if explained < MIN_EXPLAINED:
        return False, f"the quadratic form explains {explained:.0%} of the misfit's variation"
    try:
        eigenvalues = np.linalg.eigvalsh(curvature)
    except np.linalg.LinAlgError:
        return False, "the quadratic form could not be fitted"
    if not np.all(eigenvalues > 0):
        return False, "the quadratic form is not positive definite"
    scale = 1 / np.sqrt(np.diag(curvature))
    correlation = curvature * np.outer(scale, scale)
    condition = float(np.linalg.cond(correlation))
    if not condition <= MAX_CONDITION:
        return False, f"the quadratic form is ill-conditioned (condition number {condition:.2g})"
    return True, ""


def _in_unit(parameter, u):
    value = 10.0 ** u if parameter.log else u
    return float(value)


def conditional(free, j, u_best, held, curvature):
    """The coordinates with parameter j held and the others at the quadratic form's conditional
    optimum, d_o = -C_oo^-1 C_oj d_j (at the optimum without a positive definite form)."""
    u = list(u_best)
    u[j] = held
    others = [i for i in range(len(free)) if i != j]
    if curvature is not None and others:
        c_oo = curvature[np.ix_(others, others)]
        c_oj = curvature[others, j]
        try:
            d_o = -np.linalg.solve(c_oo, c_oj) * (held - u_best[j])
            for i, d in zip(others, d_o):
                u[i] = free[i].clamp(u_best[i] + float(d))
        except np.linalg.LinAlgError:
            pass
    return u


def profile(evaluate, free, j, u_best, misfit, typical, steps, threshold, curvature=None):
    """The profile interval of parameter j in its unit, (low, high, notes, ladder): the others
    re-optimised at each held value by a pattern search from the conditional optimum of the
    quadratic form (when it is positive definite) or from the optimum."""
    p = len(free)
    others = [i for i in range(p) if i != j]
    # Rises are counted from the typical misfit at the optimum: a ladder point's misfit is the
    # best of a few noisy evaluations, as the optimum's is of many.
    reference = typical
    ladder = {}

    def start(held):
        return conditional(free, j, u_best, held, curvature)

    def rungs(multiples):
        held = []
        for sign in (-1, 1):
            for m in multiples:
                value = free[j].clamp(u_best[j] + sign * m * steps[j])
                value = free[j].coordinate(value) if free[j].integer else value
                if value != u_best[j] and value not in ladder and value not in held:
                    held.append(value)
        if not held:
            return
        current = {h: start(h) for h in held}
        best = {h: math.inf for h in held}
        if not others:
            for h, value in zip(held, evaluate([current[h] for h in held])):
                best[h] = value
        for round_ in range(PROFILE_ROUNDS if others else 0):
            scale = 0.5 ** round_
            batch, owners = [], []
            for h in held:
                centre = current[h]
                trial = [centre] if round_ == 0 else []
                for i in others:
                    step = steps[i] * scale
                    if free[i].integer and not free[i].log:
                        step = max(1.0, float(round(step)))
                    for sign in (-1, 1):
                        u = list(centre)
                        u[i] = free[i].clamp(centre[i] + sign * step)
                        trial.append(u)
                batch.extend(trial)
                owners.extend([h] * len(trial))
            for h, u, value in zip(owners, batch, evaluate(batch)):
                if value < best[h]:
                    best[h], current[h] = value, u
        ladder.update(best)

    rungs(LADDER)
    low_bound, high_bound = free[j].bounds()

    def ends():
        result, open_sides = [], []
        for sign, bound in ((-1, low_bound), (1, high_bound)):
            side = sorted((h for h in ladder if (h - u_best[j]) * sign > 0),
                          key=lambda h: abs(h - u_best[j]))
            # The outermost rung inside the threshold and the next one out: the model's noise
            # can lift one rung near the optimum over the threshold, and the first crossing
            # would then end the interval too early.
            inside = [k for k, h in enumerate(side) if ladder[h] - reference <= threshold]
            last = inside[-1] if inside else -1
            end = None
            if last + 1 < len(side):
                inside_u = side[last] if last >= 0 else u_best[j]
                inside_rise = (ladder[side[last]] - reference if last >= 0
                               else max(misfit - reference, 0.0))
                h = side[last + 1]
                # Linear in the square root of the rise, which a quadratic misfit makes linear
                # in the held value.
                root = math.sqrt(ladder[h] - reference)
                inside_root = math.sqrt(max(inside_rise, 0.0))
                fraction = (math.sqrt(threshold) - inside_root) / (root - inside_root)
                end = inside_u + fraction * (h - inside_u)
            else:
                inside_u = side[-1] if side else u_best[j]
            if end is None:
                if side and side[-1] == bound or inside_u == bound:
                    end = bound
                else:
                    open_sides.append(sign)
                    end = side[-1] if side else u_best[j]
            result.append(end)
        return result, open_sides

    (low, high), open_sides = ends()
    for wider in (LADDER_WIDER, (math.inf,)):  # the last rung: the search bound itself
        if open_sides:
            rungs(wider)
            (low, high), open_sides = ends()
    notes = []
    if open_sides:
        notes.append("the misfit stays within the threshold as far as the ladder reaches")
    if low <= low_bound or high >= high_bound:
        notes.append("the interval reaches the search bound")
    lowest = min(ladder.values(), default=misfit)
    if lowest < misfit:
        notes.append(f"the profile found a better fit (misfit {lowest:.6g})")
    values = sorted(ladder)
    shown = {"held": [_in_unit(free[j], h) for h in values], "misfits": [ladder[h] for h in values]}
    return _in_unit(free[j], low), _in_unit(free[j], high), notes, shown


def intervals(evaluate, free, u_best, misfit, rows, noise=None, model_noise=0.0, points=3,
              methods=None, reference=None, misfit_noise=0.0):
    """Each free parameter's 95 % interval (see the module's note). ``evaluate`` maps a list of
    coordinate vectors to their misfits; ``methods`` may force "quadratic" or "profile" for a
    parameter (the tests of both on problems with known answers). ``reference`` is the best
    board's misfit as it comes out on average over the model's noise (the search keeps the
    luckiest of many noisy evaluations, which is too low); it is the profile's reference and
    estimates the noise, default ``misfit``. ``misfit_noise`` is that misfit's own standard
    deviation over the model's noise: a rise counts only beyond q^2 sigma^2 plus the 95 % margin
    of the difference of two such misfits, 1.96 sqrt(2) misfit_noise."""
    p = len(free)
    typical = misfit if reference is None else max(misfit, reference)
    sigma, measured, estimated, dof, q, q2_profile = noise_budget(typical, rows, p, noise,
                                                                  model_noise)
    result = Intervals(sigma=sigma if sigma is not None else math.nan, noise=measured,
                       noise_estimated=estimated, degrees_of_freedom=dof,
                       model_noise=model_noise, quantile=q)
    if sigma is None:
        for parameter in free:
            result.interval95[parameter.name] = None
            result.method[parameter.name] = "none"
            result.uncertainty[parameter.name] = math.inf
            result.notes[parameter.name] = ["no degrees of freedom left to estimate the noise: "
                                            "give the noise"]
        return result
    variance = sigma * sigma
    steps = _steps(evaluate, free, u_best, typical, variance)
    _, _, curvature, explained, roughness, offsets, misfits = quadratic_form(
        evaluate, free, u_best, typical, steps, points)
    threshold = q2_profile * variance + 1.959963984540054 * math.sqrt(2) * misfit_noise
    trusted, reason = trustworthy(curvature, explained)
    inverse = np.linalg.inv(curvature) if trusted else None
    result.profiles["quadratic"] = {"offsets": offsets, "misfits": misfits.tolist(),
                                    "explained": explained, "roughness": roughness,
                                    "steps": steps, "threshold": threshold}
    flatter = {}
    if trusted:
        # The form checked where it gives the interval's ends: where the misfit there, the others
        # at their conditional optimum, rises by clearly less than the threshold, the misfit is
        # flatter than its form and the parameter gets the profile.
        ends = []
        for j, parameter in enumerate(free):
            if not parameter.integer and (methods or {}).get(parameter.name) is None:
                half = math.sqrt(threshold * inverse[j, j])
                for sign in (-1, 1):
                    held = parameter.clamp(u_best[j] + sign * half)
                    ends.append((j, conditional(free, j, u_best, held, curvature)))
        for (j, _), value in zip(ends, evaluate([u for _, u in ends]) if ends else []):
            rise = value - typical
            if rise < END_RISE * threshold:
                flatter[j] = min(flatter.get(j, math.inf), rise)
    for j, parameter in enumerate(free):
        method = (methods or {}).get(parameter.name)
        if method is None:
            method = ("quadratic" if trusted and not parameter.integer and j not in flatter
                      else "profile")
        notes = []
        if j in flatter and method == "profile":
            notes.append(f"at the quadratic form's interval end the misfit rises by "
                         f"{flatter[j] / threshold:.2g} of the threshold only")
        if method == "quadratic":
            # The quadratic form's profile rises by d^2 / (C^-1)_jj: the interval's half width
            # is where that reaches the threshold, q sigma sqrt((C^-1)_jj) without misfit noise.
            half = math.sqrt(threshold * inverse[j, j])
            du = half / q
            low_u, high_u = parameter.bounds()
            low = _in_unit(parameter, max(u_best[j] - half, low_u))
            high = _in_unit(parameter, min(u_best[j] + half, high_u))
            if u_best[j] - half < low_u or u_best[j] + half > high_u:
                notes.append("the interval reaches the search bound")
            value = _in_unit(parameter, u_best[j])
            result.uncertainty[parameter.name] = (value * math.log(10) * du if parameter.log
                                                  else du)
        else:
            if parameter.integer:
                notes.append("an integer cell: no curvature below its step")
            elif reason and not notes:
                notes.append(reason)
            low, high, more, ladder = profile(
                evaluate, free, j, u_best, misfit, typical, steps, threshold,
                curvature if trusted or np.all(np.linalg.eigvalsh(curvature) > 0) else None)
            notes.extend(more)
            result.profiles[parameter.name] = ladder
            result.uncertainty[parameter.name] = (high - low) / (2 * q)
        result.interval95[parameter.name] = [low, high]
        result.method[parameter.name] = method
        result.notes[parameter.name] = notes
    return result
