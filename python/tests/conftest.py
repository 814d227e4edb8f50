# SPDX-License-Identifier: GPL-3.0-or-later
# Shared fixtures: the built necksim executable (the batch interface the module must agree
# with) and a runner for it. CTest sets NECKSIM_EXECUTABLE and PYTHONPATH to the build tree.
import json
import os
import subprocess

import pytest

# Fields of the state that tell where and when it was made rather than what was computed.
PROVENANCE = ("necksim_version", "created", "command_line")


@pytest.fixture(scope="session")
def necksim_executable():
    path = os.environ.get("NECKSIM_EXECUTABLE")
    if not path or not os.access(path, os.X_OK):
        pytest.fail("NECKSIM_EXECUTABLE must name the built necksim (CTest sets it)")
    return path


def exact_state(text):
    """A JSON state with every number kept as its text, provenance left out: two of these are
    equal exactly when the states agree to the last bit (the sign of zero included)."""
    state = json.loads(text, parse_float=str, parse_int=str)
    for key in PROVENANCE:
        state.pop(key, None)
    return state


@pytest.fixture(scope="session")
def batch_state(necksim_executable):
    def run(arguments):
        result = subprocess.run([necksim_executable, *arguments, "--json", "-"],
                                capture_output=True, text=True, timeout=120,
                                env={**os.environ, "LC_ALL": "C.UTF-8"})
        assert result.returncode in (0, 1), result.stderr
        return result.stdout, result.returncode
    return run


def signal_child(code, lines, sig):
    """Runs `code` in a child Python, waits for it to print `lines` (each in turn), sends it
    `sig` and returns what it prints afterwards; the child is killed should it outlive the test.
    The bound is generous for points that end at their next cycle."""
    import signal
    import sys

    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True,
                             start_new_session=True)
    try:
        for line in lines:
            assert child.stdout.readline().strip() == line
        child.send_signal(sig)
        out, _ = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    return out
