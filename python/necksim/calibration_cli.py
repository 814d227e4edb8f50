# SPDX-License-Identifier: GPL-3.0-or-later
"""necksim-calibrate: fit board parameters to measured data from the command line.

    necksim-calibrate DATA.csv --free Amax=100:10000:log --free Ampl=0:0.8 --base RUN.json \\
        --out DIR

DATA.csv holds the measured points with the results table's column names (Elongation with
Load_kG or Load_N; LoadingRate_1_s with Elongation; Temperature_K with Elongation; optionally
Weight and several rows per condition). DIR receives calibration.json (the result),
best-run.json (the best board as a run file for ``necksim --load``) and overlay.png (measured and
simulated). Each free parameter is printed with its 95 % interval and the method it comes from,
then the noise the intervals rest on. With --method mcmc the posterior is sampled instead
(--walkers, --steps, --prior; --resume continues an earlier chain.csv) and DIR also receives
chain.csv and corner.png; each parameter is printed with its posterior median, mean, 68 % and
95 % credible intervals, then the priors, the likelihood's noise and the chain's convergence. Exit status: 0 done, 2 bad data or options, or a Dask
scheduler that cannot be reached (one line on standard error), 130 interrupted (the best board so
far is still written), 3 an output could not be written, 141 the reader of standard output stopped
early (``| head``; the outputs are written all the same).
"""

import argparse
import json
import math
import os
import sys

from ._closed_pipe import quiet_when_the_reader_leaves
from .calibration_data import quoted

#: Seconds to wait for a Dask scheduler before giving up (--connect-timeout).
CONNECT_TIMEOUT = 30.0


class _UsageError(Exception):
    pass


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        raise _UsageError(message)


def _parser():
    parser = _Parser(
        prog="necksim-calibrate",
        description="Fit necksim board parameters to a measured load curve, rate table or "
        "temperature table (differential evolution, then a local polish).")
    parser.add_argument("data", help="CSV of measured points (Elongation,Load_kG | "
                        "LoadingRate_1_s,Elongation | Temperature_K,Elongation)")
    parser.add_argument("--free", action="append", default=[], metavar="NAME=LOW:HIGH[:log]",
                        help="a free parameter and its bounds in its unit (repeatable), e.g. "
                        "Amax=100:10000:log")
    parser.add_argument("--base", metavar="RUN.json",
                        help="a necksim-run/1 file with the other parameters and the mode")
    parser.add_argument("--mode", help="none, rate, temperature or mea (overrides the base's)")
    parser.add_argument("--out", default="calibration", metavar="DIR",
                        help="output directory (default: calibration)")
    parser.add_argument("--seed", type=int, default=0, help="optimiser seed (default 0)")
    parser.add_argument("--maxiter", type=_whole(1), default=30,
                        help="generations, >= 1 (default 30)")
    parser.add_argument("--popsize", type=_whole(1), default=8,
                        help="population per free parameter, >= 1 (default 8)")
    parser.add_argument("--jobs", type=_whole(1), help="local threads (default: all processors)")
    parser.add_argument("--noise", metavar="SIGMA[:absolute]",
                        help="the measurement noise's standard deviation: relative (0.01 for "
                        "1 %%), or with :absolute in the measured column's unit (kG or N); "
                        "default: estimated from the misfit")
    parser.add_argument("--replicates", type=_whole(0), default=6,
                        help="runs of the best board that measure the model's own noise "
                        "(default 6; 0: none)")
    parser.add_argument("--method", choices=("fit", "mcmc"), default="fit",
                        help="fit: the search and its intervals (default); mcmc: the posterior "
                        "sampled with emcee")
    parser.add_argument("--walkers", type=_whole(1), default=32,
                        help="mcmc: walkers, at least twice the sampled dimensions (default 32)")
    parser.add_argument("--steps", type=_whole(1), default=2000,
                        help="mcmc: the chain's steps, a resumed chain's counted in "
                        "(default 2000)")
    parser.add_argument("--prior", action="append", default=[], metavar="NAME=DISTRIBUTION",
                        help="mcmc: a free parameter's prior (repeatable), truncated to its "
                        "bounds: uniform(a,b), loguniform(a,b), normal(mu,sd[,low,high]) or "
                        "lognormal(mu,sd[,low,high]) as --vary takes them, e.g. "
                        "Amax=lognormal(8,0.2) (default: uniform within the bounds, "
                        "log-uniform with :log); without --noise also noise=DISTRIBUTION, "
                        "relative, within 0.0001 to 1")
    parser.add_argument("--resume", metavar="CHAIN.csv",
                        help="mcmc: continue the chain of an earlier run's chain.csv")
    parser.add_argument("--scheduler-file", metavar="FILE",
                        help="run the candidates on the Dask cluster of this scheduler file")
    parser.add_argument("--connect-timeout", type=float, default=CONNECT_TIMEOUT,
                        metavar="SECONDS", help="how long to wait for the Dask scheduler "
                        f"(default {CONNECT_TIMEOUT:g} s)")
    return parser


def _whole(least):
    def whole(text):
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{quoted(text)} is not a whole number") from None
        if value < least:
            raise argparse.ArgumentTypeError(f"must be {least} or more, not {value}")
        return value
    return whole


def _noise(text):
    if text is None:
        return None
    number, colon, kind = text.partition(":")
    if colon and kind != "absolute":
        raise _UsageError(f"malformed --noise {quoted(text)} (expected SIGMA or SIGMA:absolute)")
    try:
        sigma = float(number)
    except ValueError:
        raise _UsageError(f"malformed --noise {quoted(text)} (expected SIGMA or "
                          "SIGMA:absolute)") from None
    if not (math.isfinite(sigma) and sigma > 0):
        raise _UsageError(f"--noise must be above 0, not {quoted(text)}")
    return (sigma, "absolute") if colon else sigma


def _client(path, timeout):
    """A Dask client of the scheduler a scheduler file names; a missing, unreadable or garbage
    file, or a scheduler that does not answer within ``timeout`` seconds, is a _UsageError."""
    try:
        with open(path, "rb") as stream:
            raw = stream.read((1 << 20) + 1)
    except OSError as error:
        raise _UsageError(f"cannot read the scheduler file {quoted(path)}: "
                          f"{error.strerror}") from None
    try:
        address = json.loads(raw.decode("utf-8"))["address"]
        if not isinstance(address, str) or "://" not in address:
            raise ValueError
    except (UnicodeDecodeError, ValueError, KeyError, TypeError, RecursionError):
        raise _UsageError(f"{quoted(path)} is not a Dask scheduler file (JSON with the "
                          "scheduler's \"address\")") from None
    from dask.distributed import Client
    try:
        return Client(address, timeout=timeout)
    except (OSError, TimeoutError, ValueError) as error:
        reason = " ".join(str(error).split())[:200]
        raise _UsageError(f"cannot reach the Dask scheduler {quoted(address)} of {quoted(path)} "
                          f"within {timeout:g} s ({reason or type(error).__name__})") from None


def _free(texts):
    free = {}
    for text in texts:
        name, equals, bounds = text.partition("=")
        parts = bounds.split(":")
        if not equals or len(parts) not in (2, 3) or (len(parts) == 3 and parts[2] != "log"):
            raise _UsageError(f"malformed --free {text!r} (expected NAME=LOW:HIGH or "
                              "NAME=LOW:HIGH:log)")
        try:
            low, high = float(parts[0]), float(parts[1])
        except ValueError:
            raise _UsageError(f"malformed bounds in --free {text!r}") from None
        if name in free:
            raise _UsageError(f"--free {name} given twice")
        free[name] = (low, high, "log") if len(parts) == 3 else (low, high)
    if not free:
        raise _UsageError("give at least one --free NAME=LOW:HIGH")
    return free


def _priors(texts, method):
    """--prior NAME=DISTRIBUTION, each, as calibrate's priors= (None when none is given)."""
    priors = {}
    for text in texts:
        name, equals, distribution = text.partition("=")
        if not equals or not name or not distribution:
            raise _UsageError(f"malformed --prior {text!r} (expected NAME=DISTRIBUTION, such as "
                              "Amax=lognormal(8,0.2))")
        if name in priors:
            raise _UsageError(f"--prior {name} given twice")
        priors[name] = distribution
    if priors and method != "mcmc":
        raise _UsageError("--prior is for the sampler: add --method mcmc")
    return priors or None


def _base(path):
    if path is None:
        return {}, None
    try:
        with open(path, "rb") as stream:
            raw = stream.read((1 << 20) + 1)
    except OSError as error:
        raise _UsageError(f"cannot read '{path}': {error.strerror}") from None
    if len(raw) > 1 << 20:
        raise _UsageError(f"'{path}' is larger than a run file may be (1 MiB)")
    try:
        run = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        raise _UsageError(f"'{path}' is not a JSON run file: {error}") from None
    except RecursionError:
        raise _UsageError(f"'{path}' is not a run file: its JSON is nested too deeply") from None
    if not isinstance(run, dict) or run.get("format") != "necksim-run/1":
        raise _UsageError(f"'{path}' is not a necksim-run/1 file")
    parameters = run.get("parameters", {})
    if not isinstance(parameters, dict) or not all(isinstance(v, str) for v in parameters.values()):
        raise _UsageError(f"'{path}': parameters must map names to texts")
    if run.get("decimal_separator", ".") != ".":
        raise _UsageError(f"'{path}' uses the decimal separator "
                          f"{run.get('decimal_separator')!r}; save it with '.'")
    mode = run.get("mode")
    return parameters, (None if mode in (None, "none") else mode)


def _unit(name):
    from ._program import PARAMETERS
    unit = PARAMETERS[name]["unit"]
    return f" {unit}" if unit else ""


def report(result):
    """The lines the command prints for a result: each parameter with its 95 % interval and
    method, the noise, the misfit."""
    lines = []
    for name, value in result.parameters.items():
        interval = result.interval95.get(name)
        method = result.interval_method.get(name, "none")
        notes = result.interval_notes.get(name) or []
        if interval is None:
            shown = "no interval (" + ("; ".join(notes) or "not determined") + ")"
        else:
            how = "quadratic form" if method == "quadratic" else "profile"
            why = f": {'; '.join(notes)}" if notes else ""
            shown = (f"95 % interval [{interval[0]:.4g}, {interval[1]:.4g}]{_unit(name)} "
                     f"({how}{why})")
        lines.append(f"{name} = {value:.6g}{_unit(name)}, {shown}")
    noise = result.noise
    if noise:
        unit = noise["unit"]

        def amount(sigma):
            return f"{100 * sigma:.3g} %" if unit == "relative" else f"{sigma:.3g} {unit}"
        if noise["estimated"]:
            measured = (f"noise {amount(noise['measured'])} estimated from the misfit with "
                        f"{noise['degrees_of_freedom']} degrees of freedom")
        else:
            measured = f"noise {amount(noise['measured'])} (given)"
        own = (f"the model's own noise {amount(noise['model'])} ({noise['replicates']} "
               "replicates of the best board)" if noise["replicates"] else
               "the model's own noise not measured")
        lines.append(f"{measured}; {own}; intervals for {amount(noise['sigma'])} combined")
    lines.append(f"misfit {result.misfit:.6g} after {result.evaluations} evaluations")
    return lines


@quiet_when_the_reader_leaves
def main(argv=None):
    try:
        options = _parser().parse_args(argv)
        free = _free(options.free)
        noise = _noise(options.noise)
        priors = _priors(options.prior, options.method)
        base, mode = _base(options.base)
        if options.mode is not None:
            mode = None if options.mode == "none" else options.mode
        if not (math.isfinite(options.connect_timeout) and options.connect_timeout > 0):
            raise _UsageError("--connect-timeout must be above 0 seconds")
        from .calibration_data import read_measured
        data = read_measured(options.data)
        client = None
        if options.scheduler_file:
            client = _client(options.scheduler_file, options.connect_timeout)
        from .calibration import calibrate
        try:
            result = calibrate(data, free, base=base, mode=mode, client=client, seed=options.seed,
                               maxiter=options.maxiter, popsize=options.popsize,
                               jobs=options.jobs, noise=noise, replicates=options.replicates,
                               method=options.method, walkers=options.walkers,
                               steps=options.steps, resume=options.resume, priors=priors)
        finally:
            if client is not None:
                client.close()
    except (_UsageError, ValueError, KeyError) as error:
        message = error.args[0] if error.args else str(error)
        print(f"necksim-calibrate: {message}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("necksim-calibrate: interrupted before any board was evaluated", file=sys.stderr)
        return 130
    try:
        result.save(options.out)
    except OSError as error:
        print(f"necksim-calibrate: cannot write '{error.filename or options.out}': "
              f"{error.strerror}", file=sys.stderr)
        return 3
    if options.method == "mcmc":
        from .calibration_report import posterior_report as report_of
    else:
        report_of = report
    for line in report_of(result):
        print(line)
    print(f"written to {os.path.join(options.out, '')}")
    if result.interrupted:
        kept = ("the chain so far was written; --resume continues it" if options.method == "mcmc"
                else "the best board so far was written")
        print(f"necksim-calibrate: interrupted; {kept}", file=sys.stderr)
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
