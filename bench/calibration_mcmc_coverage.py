# SPDX-License-Identifier: GPL-3.0-or-later
"""The sampler's coverage under its earlier name: ``calibration_coverage.py --method mcmc``.

    PYTHONPATH=build/python /usr/bin/python3 bench/calibration_mcmc_coverage.py \\
        [--sets 20] [--walkers 16] [--steps 300] [--shape load_curve|rate_table] [--jobs N]

runs ``bench/calibration_coverage.py --method mcmc`` on the one shape with these defaults (a
small setting, those of its earlier measurements), so that a command written for it still means
the same sets, seeds and settings.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calibration_coverage import main as coverage  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sets", type=int, default=20)
    parser.add_argument("--walkers", type=int, default=16)
    parser.add_argument("--steps", type=int, default=300)
    parser.add_argument("--shape", choices=("load_curve", "rate_table"), default="load_curve")
    parser.add_argument("--jobs", type=int, default=None)
    options = parser.parse_args(argv)
    return coverage(["--method", "mcmc", "--sets", str(options.sets), "--walkers",
                     str(options.walkers), "--steps", str(options.steps), "--shape",
                     options.shape.replace("_", " ")] +
                    ([] if options.jobs is None else ["--jobs", str(options.jobs)]))


if __name__ == "__main__":
    sys.exit(main())
