# SPDX-License-Identifier: GPL-3.0-or-later
# The package's commands with a reader that stopped early (``| head``): they end quietly with
# status 141 and still write their files. The pipe's reading end is closed before the command
# starts, so that its first write meets the closed pipe whatever the machine's speed.
import os
import subprocess
import sys

import pytest

import necksim
from necksim._closed_pipe import quiet_when_the_reader_leaves

SCRIPTS = os.path.join(os.environ.get("NECKSIM_SOURCE_DIR", ""), "python", "scripts")


def run_into_closed_pipe(arguments, cwd):
    reading, writing = os.pipe()
    os.close(reading)
    try:
        done = subprocess.run([sys.executable, *arguments], stdout=writing,
                              stderr=subprocess.PIPE, text=True, cwd=cwd, timeout=300,
                              env=dict(os.environ, MPLBACKEND="Agg"))
    finally:
        os.close(writing)
    return done


@pytest.fixture
def results(tmp_path):
    names = ["Amax", "Ampl", "Krut"]
    points = necksim.design("saltelli:64", vary={name: "uniform(0,1)" for name in names})
    x = points[names].to_numpy()
    points.assign(Y=x[:, 0] + 2 * x[:, 1]).to_csv(tmp_path / "results.csv", index=False)
    return tmp_path / "results.csv"


@pytest.mark.parametrize("command, arguments, written", [
    ("necksim-sensitivity", ["results.csv", "--method", "sobol", "--quantity", "Y", "--out", "o"],
     "o/sensitivity.csv"),
    ("necksim-sensitivity", ["--help"], None),
    ("necksim-calibrate", ["--help"], None),
])
def test_a_command_whose_reader_left_ends_quietly(results, command, arguments, written):
    done = run_into_closed_pipe([os.path.join(SCRIPTS, command), *arguments], results.parent)
    assert done.returncode == 141, done.stderr
    assert done.stderr == ""
    if written:
        assert (results.parent / written).stat().st_size > 0


def test_other_broken_pipes_and_exit_statuses_pass_through():
    def broken_socket(argv):
        raise BrokenPipeError(32, "Broken pipe")  # as a Dask client's socket would

    with pytest.raises(BrokenPipeError):
        quiet_when_the_reader_leaves(broken_socket)([])
    assert quiet_when_the_reader_leaves(lambda argv: 3)([]) == 3
