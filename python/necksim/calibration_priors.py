# SPDX-License-Identifier: GPL-3.0-or-later
"""The sampler's given priors: a free parameter's prior typed as a distribution text.

The texts are those of a study design's ``--vary NAME=DISTRIBUTION`` (and ``vary=``), in the
parameter's unit with '.' as the decimal point: ``uniform(a,b)``, ``loguniform(a,b)``,
``normal(mu,sd)`` and ``normal(mu,sd,low,high)`` (truncated to [low, high]); besides them
``lognormal(mu,sd)`` and ``lognormal(mu,sd,low,high)``, the value's natural logarithm normal with
mean mu and standard deviation sd (the median is e^mu; sd 0.1 is about 10 % either way). Every
prior is truncated to the parameter's bounds: the bounds stay where the sampler may go, the prior
weighs the values within them. A prior with (almost) nothing of its mass within the bounds is
refused, as is a text that is no such distribution.

A parameter without a given prior keeps the prior of its bounds: uniform in its search coordinate,
so uniform in the value, or log-uniform on a ``:log`` scale. A sampled measurement noise (no noise
given) takes a prior under the name ``noise``, relative (0.01 for 1 %) and truncated to its
bounds ``NOISE_PRIOR``, within whose log-uniform prior it is sampled otherwise.
"""

import math
import re

import numpy as np

from .calibration_intervals import Free
from .calibration_mcmc import NOISE_PRIOR

#: A number as the study designs read one: '.' as the decimal point, finite, no spaces inside.
_NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")
#: A normal's truncation holding less than this share of its mass is refused (as a design does).
LEAST_MASS = 1e-9
KINDS = {"uniform": (2,), "loguniform": (2,), "normal": (2, 4), "lognormal": (2, 4)}
_EXPECTED = ("expected uniform(a,b), loguniform(a,b), normal(mu,sd), normal(mu,sd,low,high), "
             "lognormal(mu,sd) or lognormal(mu,sd,low,high)")


def _shortest(value):
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


class Prior:
    """A given prior of a free parameter (see the module's text), truncated to its bounds;
    picklable for Dask. ``text`` is its canonical spelling (numbers in their shortest
    round-trip form), which a chain file keeps so that a chain is only continued under the same
    prior."""

    def __init__(self, parameter, kind, numbers):
        self.name, self.log, self.kind = parameter.name, parameter.log, kind
        self.text = f"{kind}({','.join(_shortest(x) for x in numbers)})"
        self.mu, self.sd = numbers[0], numbers[1]
        low, high = parameter.low, parameter.high
        if kind in ("uniform", "loguniform"):
            low, high = max(low, numbers[0]), min(high, numbers[1])
            if not low < high:
                raise ValueError(f"the prior of {self.name}, {self.text}, lies outside its bounds "
                                 f"[{_shortest(parameter.low)}, {_shortest(parameter.high)}]")
        else:
            if len(numbers) == 4:
                low, high = max(low, numbers[2]), min(high, numbers[3])
            if kind == "lognormal":
                low = max(low, 0.0)
            self.edges = (self._cdf(low), self._cdf(high)) if low < high else (0.0, 0.0)
            if not (low < high and self.edges[1] - self.edges[0] >= LEAST_MASS):
                raise ValueError(f"the prior of {self.name}, {self.text}, holds almost none of "
                                 f"its mass within the bounds [{_shortest(parameter.low)}, "
                                 f"{_shortest(parameter.high)}]")
        self.low, self.high = low, high  # the support, in the parameter's unit
        self.truncated = (low, high) != tuple(numbers[:2]) if kind in ("uniform", "loguniform") \
            else True
        self.bounds = ((math.log10(low), math.log10(high)) if self.log else (low, high))

    def _normal_of(self, x):
        return (math.log(x) if x > 0 else -math.inf) if self.kind == "lognormal" else x

    def _cdf(self, x):
        from scipy.stats import norm
        return float(norm.cdf(self._normal_of(x), self.mu, self.sd))

    def log_density(self, u):
        """The log density at the search coordinate u (10^u the value on a log scale, whose
        Jacobian x ln 10 is counted; constants left out), u within ``bounds``."""
        x = 10.0 ** u if self.log else u
        if x <= 0 and self.kind != "uniform" and self.kind != "normal":
            return -math.inf  # a lognormal's support starts above 0
        if self.kind == "uniform":
            found = 0.0
        elif self.kind == "loguniform":
            found = -math.log(x)
        else:
            z = (self._normal_of(x) - self.mu) / self.sd
            found = -0.5 * z * z - (math.log(x) if self.kind == "lognormal" else 0.0)
        return found + (math.log(x) if self.log else 0.0)

    def draw(self, r):
        """Search coordinates of the prior's values at the shares r in [0, 1) (an array): its
        inverse distribution function over the support."""
        from scipy.stats import norm
        low, high = self.low, self.high
        if self.kind == "uniform":
            x = low + (high - low) * r
        elif self.kind == "loguniform":
            x = np.exp(math.log(low) + (math.log(high) - math.log(low)) * r)
        else:
            p = self.edges[0] + (self.edges[1] - self.edges[0]) * r
            x = norm.ppf(p, self.mu, self.sd)
            x = np.exp(x) if self.kind == "lognormal" else x
        x = np.clip(x, low, high)
        return np.clip(np.log10(x) if self.log else x, *self.bounds)

    def describe(self):
        """As the report and calibration.json state it, in the parameter's unit."""
        support = f"[{self.low:.6g}, {self.high:.6g}]"
        return f"{self.text} truncated to {support}" if self.truncated else self.text


def bounds_prior(parameter):
    """How the prior of a parameter without a given one reads in the report."""
    kind = "log-uniform" if parameter.log else "uniform"
    return f"{kind} within the bounds [{parameter.low:.6g}, {parameter.high:.6g}]"


def parse_prior(parameter, text):
    """The ``Prior`` of a free parameter from its distribution text; a bad text is a
    ValueError naming the parameter and saying what is wrong."""
    if not isinstance(text, str):
        raise ValueError(f"the prior of {parameter.name} is a distribution text such as "
                         f"'normal(mu,sd)', not {text!r}")
    shown = text.strip()

    def fail(why):
        raise ValueError(f"prior {parameter.name}={shown!r}: {why}")
    match = re.fullmatch(r"\s*([a-z]+)\s*\((.*)\)\s*", text)
    if match is None:
        fail(_EXPECTED)
    kind, inside = match.groups()
    if kind not in KINDS:
        fail(f"unknown distribution {kind!r} (uniform, loguniform, normal or lognormal)")
    parts = [part.strip() for part in inside.split(",")]
    if len(parts) not in KINDS[kind]:
        fail(f"{kind} takes two bounds a,b" if kind.endswith("uniform") else
             f"{kind} takes mu,sd or mu,sd,low,high (truncated to [low, high])")
    numbers = []
    for i, part in enumerate(parts):
        if i >= 2 and part in ("-inf", "inf", "+inf"):
            numbers.append(float(part))
            continue
        if _NUMBER.fullmatch(part) is None or not math.isfinite(float(part)):
            fail(f"{part!r} is not a finite number ('.' as the decimal point)")
        numbers.append(float(part))
    if kind.endswith("uniform"):
        if not numbers[0] < numbers[1]:
            fail(f"needs a < b, not a = {_shortest(numbers[0])} and b = {_shortest(numbers[1])}")
        if kind == "loguniform" and numbers[0] <= 0:
            fail("a log-uniform distribution needs bounds above 0")
    else:
        if not numbers[1] > 0:
            fail("needs a standard deviation above 0")
        if len(numbers) == 4 and not numbers[2] < numbers[3]:
            fail("needs a truncation low < high")
    return Prior(parameter, kind, numbers)


#: The sampled measurement noise as a free parameter of its own, for its prior.
NOISE = Free("noise", NOISE_PRIOR[0], NOISE_PRIOR[1], log=True)


def parse_priors(free, priors, noise_free=False):
    """The given priors of the free parameters, one entry per parameter (None where none is
    given), and after them the sampled noise's where ``noise_free``, from ``priors`` (a dict of
    names to distribution texts, or None)."""
    sampled = list(free) + ([NOISE] if noise_free else [])
    if priors is None:
        return [None] * len(sampled)
    if not isinstance(priors, dict):
        raise ValueError("priors maps free parameters' names to distribution texts, such as "
                         "{'Amax': 'lognormal(8,0.2)'}")
    names = [parameter.name for parameter in sampled]
    for name in priors:
        if name == "noise" and not noise_free:
            raise ValueError("a prior for the noise, which is given, not sampled (leave out "
                             "noise= to sample it)")
        if name not in names:
            raise ValueError(f"a prior for {name!r}, which is not a free parameter (free: "
                             f"{', '.join(names)})")
    return [parse_prior(p, priors[p.name]) if p.name in priors else None for p in sampled]
