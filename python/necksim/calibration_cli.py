# SPDX-License-Identifier: GPL-3.0-or-later
"""necksim-calibrate: fit board parameters to measured data from the command line.

    necksim-calibrate DATA.csv --free Amax=100:10000:log --free Ampl=0:0.8 --base RUN.json \\
        --out DIR

DATA.csv holds the measured points with the results table's column names (Elongation with
Load_kG or Load_N; LoadingRate_1_s with Elongation; Temperature_K with Elongation). DIR receives
calibration.json (the result), best-run.json (the best board as a run file for ``necksim --load``)
and overlay.png (measured and simulated). Exit status: 0 done, 2 bad data or options (one line on
standard error), 130 interrupted (the best board so far is still written), 3 an output could not
be written.
"""

import argparse
import json
import math
import os
import sys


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
    parser.add_argument("--maxiter", type=int, default=30, help="generations (default 30)")
    parser.add_argument("--popsize", type=int, default=8,
                        help="population per free parameter (default 8)")
    parser.add_argument("--jobs", type=int, help="local threads (default: all processors)")
    parser.add_argument("--scheduler-file", metavar="FILE",
                        help="run the candidates on the Dask cluster of this scheduler file")
    return parser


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


def main(argv=None):
    try:
        options = _parser().parse_args(argv)
        free = _free(options.free)
        base, mode = _base(options.base)
        if options.mode is not None:
            mode = None if options.mode == "none" else options.mode
        import pandas as pd
        try:
            data = pd.read_csv(options.data, float_precision="round_trip")
        except (OSError, ValueError) as error:
            raise _UsageError(f"cannot read '{options.data}': {error}") from None
        client = None
        if options.scheduler_file:
            from dask.distributed import Client
            client = Client(scheduler_file=options.scheduler_file)
        from .calibration import calibrate
        try:
            result = calibrate(data, free, base=base, mode=mode, client=client, seed=options.seed,
                               maxiter=options.maxiter, popsize=options.popsize,
                               jobs=options.jobs)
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
    expanded = result.expanded_uncertainty()
    for name, value in result.parameters.items():
        bound = expanded.get(name, math.inf)
        shown = (f" +- {bound:.3g} (k = 2, about 95 %)" if math.isfinite(bound)
                 else " (uncertainty not determined)")
        print(f"{name} = {value:.6g}{shown}")
    print(f"misfit {result.misfit:.6g} after {result.evaluations} evaluations; "
          f"written to {os.path.join(options.out, '')}")
    if result.interrupted:
        print("necksim-calibrate: interrupted; the best board so far was written", file=sys.stderr)
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
