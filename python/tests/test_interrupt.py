# SPDX-License-Identifier: GPL-3.0-or-later
# Ctrl+C during a long press: the press ends at the end of a cycle, is recorded without an error
# and with the interruption as the repeat's stop text, and KeyboardInterrupt is raised in the
# interpreter.
import json
import os
import signal
import subprocess
import sys
import textwrap

CHILD = textwrap.dedent("""
    import json, sys
    import necksim
    p = necksim.Program()
    # Tens of seconds of loading cycles unless interrupted.
    for name, value in {"LoadingRate": 0.001, "NeckRateLimit": 1000, "ElongationTarget": 100,
                        "CycleLimit": 20000000}.items():
        p.set(name, value)
    p.press("heterogeneity")
    p.press("curve")
    while True:
        # The parent answers every line with one SIGINT. One that comes before the press has
        # begun raises KeyboardInterrupt outside it, with no press recorded: press again. The
        # line is written inside the try, since the signal may come while print returns.
        try:
            print("pressing", flush=True)
            p.press("execute")
            outcome = "finished"
            break
        except KeyboardInterrupt:
            if len(p.presses) == 3:
                outcome = "KeyboardInterrupt"
                break
    record = p.presses[-1]
    print(json.dumps({"outcome": outcome, "error": record.error,
                      "command": record.command,
                      "repeats": len(record.run.repeats),
                      "stop": record.run.repeats[-1].StopMessage,
                      "last_cycle": record.run.repeats[-1].LastCycle}), flush=True)
""")


def test_ctrl_c_interrupts_a_long_press():
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE, text=True,
                             env=dict(os.environ), start_new_session=True)
    try:
        # No sleep before the signal: the child says when it presses, and presses again when the
        # signal came too early. The bound on the whole run is CTest's timeout, generous for a
        # press that ends at its next cycle.
        line = child.stdout.readline()
        while line.strip() == "pressing":
            child.send_signal(signal.SIGINT)
            line = child.stdout.readline()
        out, _ = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    assert child.returncode == 0
    result = json.loads(line + out)
    assert result["outcome"] == "KeyboardInterrupt"
    assert result["command"] == "execute"
    assert result["error"] is None
    assert result["repeats"] == 1
    assert result["stop"] == "Расчёт прерван пользователем"
    assert 0 < result["last_cycle"] < 20000000
