# SPDX-License-Identifier: GPL-3.0-or-later
"""necksim-sensitivity: which parameters matter, from a saltelli or morris study's results.

    necksim-sensitivity RESULTS.csv --method sobol|morris --quantity NAME [--limits HOW] \\
        [--out DIR]

Writes DIR/sensitivity.csv and DIR/sensitivity.png, then prints the indices (Sobol: S1 and ST
with their 95 % intervals; Morris: mu_star with its interval, mu and sigma) with the runs that
ended at a limit. HOW says what a run that did not stop by neck_rate contributes (neck_rate,
ran_away or limit_value; see necksim.sensitivity); a table with such runs needs it. Exit status:
0 done, 2 bad results or options (one line on standard error), 3 an output could not be written,
141 the reader of standard output stopped early (``| head``; the outputs are written all the same).
"""

import os
import sys

# The calibration's parser, whose usage errors are raised rather than printed with exit 2 by
# argparse, so that every refusal is one line.
from ._closed_pipe import quiet_when_the_reader_leaves
from .calibration_cli import _Parser, _UsageError


def _parser():
    from .sensitivity import LIMITS

    parser = _Parser(prog="necksim-sensitivity",
                     description="Sobol indices or Morris screening of a necksim results table.")
    parser.add_argument("results", help="a --results CSV of a saltelli or morris design")
    parser.add_argument("--method", required=True, choices=("sobol", "morris"))
    parser.add_argument("--quantity", default="Elongation",
                        help="the output column analysed (default Elongation)")
    parser.add_argument("--limits", choices=LIMITS,
                        help="what a run that did not stop by neck_rate contributes")
    parser.add_argument("--resamples", type=int, default=1000,
                        help="bootstrap resamples (default 1000)")
    parser.add_argument("--seed", type=int, default=0, help="bootstrap seed (default 0)")
    parser.add_argument("--out", default="sensitivity", metavar="DIR",
                        help="output directory (default: sensitivity)")
    return parser


def _read(path):
    import pandas as pd

    try:
        return pd.read_csv(path, dtype={"matrix": str, "StopCode": str})
    except FileNotFoundError:
        raise ValueError(f"no results file '{path}'") from None
    except (pd.errors.ParserError, pd.errors.EmptyDataError, UnicodeDecodeError) as error:
        raise ValueError(f"'{path}' is not a results table: {error}") from None


def _table(result):
    import pandas as pd

    with pd.option_context("display.float_format", "{:.3f}".format, "display.width", 120):
        return result.to_string()


@quiet_when_the_reader_leaves
def main(argv=None):
    from . import sensitivity

    try:
        options = _parser().parse_args(argv)
        results = _read(options.results)
        analyse = sensitivity.sobol if options.method == "sobol" else sensitivity.morris
        result = analyse(results, quantity=options.quantity, limits=options.limits,
                         resamples=options.resamples, seed=options.seed)
    except (_UsageError, ValueError) as error:
        print(f"necksim-sensitivity: {error}", file=sys.stderr)
        return 2
    # The files first, so that a reader of the printed table that stops early (``| head``) loses
    # nothing of them.
    problem = None
    try:
        os.makedirs(options.out, exist_ok=True)
        result.to_csv(os.path.join(options.out, "sensitivity.csv"))
        import matplotlib

        matplotlib.use("Agg")
        from . import plot

        ax = plot.sobol_indices(result) if options.method == "sobol" else plot.morris_plane(result)
        ax.figure.savefig(os.path.join(options.out, "sensitivity.png"), dpi=120)
    except OSError as error:
        problem = (f"necksim-sensitivity: cannot write '{error.filename or options.out}': "
                   f"{error.strerror}")
    attrs = result.attrs
    title = "Sobol indices" if options.method == "sobol" else "Morris elementary effects"
    try:
        print(f"{title} of {attrs['analysed']}"
              + (f" ({attrs['unit']})" if attrs["unit"] else ""))
        print(_table(result))
        print(f"stops: {', '.join(f'{k} {v}' for k, v in attrs['stops'].items())}; "
              f"{attrs['confidence']:.0%} {attrs['interval']} intervals, {attrs['resamples']} "
              f"resamples, seed {attrs['seed']}")
    finally:
        if problem:
            print(problem, file=sys.stderr)
    return 3 if problem else 0


if __name__ == "__main__":
    sys.exit(main())
