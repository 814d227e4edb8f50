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
import time

CHILD = textwrap.dedent("""
    import json, sys, time
    import necksim
    p = necksim.Program()
    # Tens of seconds of loading cycles unless interrupted.
    for name, value in {"LoadingRate": 0.001, "NeckRateLimit": 1000, "ElongationTarget": 100,
                        "CycleLimit": 20000000}.items():
        p.set(name, value)
    p.press("heterogeneity")
    p.press("curve")
    print("pressing", flush=True)
    started = time.monotonic()
    try:
        p.press("execute")
        outcome = "finished"
    except KeyboardInterrupt:
        outcome = "KeyboardInterrupt"
    record = p.presses[-1]
    print(json.dumps({"outcome": outcome, "seconds": time.monotonic() - started,
                      "error": record.error,
                      "repeats": len(record.run.repeats),
                      "stop": record.run.repeats[-1].StopMessage,
                      "last_cycle": record.run.repeats[-1].LastCycle}), flush=True)
""")


def test_ctrl_c_interrupts_a_long_press():
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE, text=True,
                             env=dict(os.environ), start_new_session=True)
    try:
        assert child.stdout.readline().strip() == "pressing"
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=30)
    finally:
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    assert child.returncode == 0
    result = json.loads(out)
    assert result["outcome"] == "KeyboardInterrupt"
    assert result["error"] is None
    assert result["repeats"] == 1
    assert result["stop"] == "Расчёт прерван пользователем"
    assert 0 < result["last_cycle"] < 20000000
    assert result["seconds"] < 10
