# SPDX-License-Identifier: GPL-3.0-or-later
# Presses from Python threads: the interpreter lock is released while a command runs, a program
# is used by one thread at a time, and each press sets the floating-point control it needs
# whatever the calling thread had set.
import threading
import time

import pytest

import necksim
from conftest import exact_state

FULL = ("heterogeneity", "curve", "execute")
# About half a second of loading cycles or more (a slow rate, no neck-rate stop before the cycle
# limit; 200000 cycles took barely 0.2 s on a 2026 machine).
SLOW = {"LoadingRate": 0.01, "NeckRateLimit": 1000, "ElongationTarget": 100,
        "CycleLimit": 600000}


def finished(parameters=(), mode="none"):
    program = necksim.Program()
    for name, value in dict(parameters).items():
        program.set(name, value)
    program.mode = mode
    for command in FULL:
        program.press(command)
    return program


def in_thread(work):
    result = {}

    def target():
        try:
            result["value"] = work()
        except BaseException as error:  # handed to the test's thread
            result["error"] = error

    thread = threading.Thread(target=target)
    thread.start()
    thread.join(timeout=120)
    assert not thread.is_alive()
    if "error" in result:
        raise result["error"]
    return result["value"]


def test_other_threads_run_while_a_press_runs():
    # A press that would run for minutes; only a stop request made while it runs ends it, and
    # this thread can make one only if the press has released the interpreter lock.
    program = necksim.Program()
    for name, value in {**SLOW, "CycleLimit": 20_000_000}.items():
        program.set(name, value)
    program.press("heterogeneity")
    program.press("curve")
    thread = threading.Thread(target=program.press, args=("execute",), daemon=True)
    thread.start()
    # A request made before the press has begun has no effect on it, so it is repeated until the
    # press ends; the bound is generous for a press that ends at its next cycle.
    deadline = time.monotonic() + 120
    while thread.is_alive() and time.monotonic() < deadline:
        program.stop()
        thread.join(timeout=0.01)
    assert not thread.is_alive(), "the main thread did not run during the press"
    assert program.presses[-1].run.repeats[-1].StopMessage == "Расчёт прерван пользователем"


def test_one_program_from_two_threads_runs_one_press_at_a_time():
    program = necksim.Program()
    for name, value in SLOW.items():
        program.set(name, value)
    program.press("heterogeneity")
    program.press("curve")
    threads = [threading.Thread(target=program.press, args=("execute",)) for _ in range(2)]
    readers = [threading.Thread(target=program.state_json) for _ in range(2)]
    for thread in threads + readers:
        thread.start()
    for thread in threads + readers:
        thread.join(timeout=120)
    runs = [press.run for press in program.presses[2:]]
    assert len(runs) == 2 and runs[0] == runs[1]
    assert runs[0].repeats[0].LastCycle == SLOW["CycleLimit"]


def test_threads_give_the_sequential_bits():
    cases = [({"Heterogeneity": h}, mode) for h in (30, 60) for mode in ("none", "rate", "mea")]
    expected = [exact_state(finished(*case).state_json()) for case in cases]
    results = [None] * len(cases)

    def work(i):
        results[i] = exact_state(finished(*cases[i]).state_json())

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(cases))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=120)
    assert results == expected


# x87 precision control 10b (53 bits), as some hosts set it; with flush-to-zero and
# denormals-are-zero in MXCSR; with overflow and division traps unmasked.
@pytest.mark.parametrize("x87,mxcsr", [(0x027F, 0x1F80), (0x037F, 0x9FC0), (0x0373, 0x1980)])
def test_a_thread_with_other_float_control_gets_the_same_bits(x87, mxcsr):
    reference = exact_state(finished(mode="mea").state_json())

    def work():
        necksim._necksim.set_float_control(x87, mxcsr)
        try:
            program = finished(mode="mea")
            after = necksim._necksim.float_control()
            return exact_state(program.state_json()), after
        finally:
            necksim._necksim.set_float_control(0x037F, 0x1F80)

    state, after = in_thread(work)
    assert state == reference
    # The caller's control is back after every press (the status flags of MXCSR aside).
    assert after[0] == x87 and after[1] & ~0x3F == mxcsr


@pytest.mark.parametrize("x87,mxcsr", [(0x027F, 0x1F80), (0x037F, 0x9FC0), (0x0373, 0x1980)])
def test_a_sweep_called_with_other_float_control_gets_the_same_table(x87, mxcsr):
    # The sweep's own threads start with the caller's control; a failing point (a fault) and the
    # taking of its rows included.
    import pandas as pd

    grid = {"SectionCount": [40, 1], "Heterogeneity": [30, 60]}
    reference = necksim.sweep(grid, mode="mea", jobs=2)

    def work():
        necksim._necksim.set_float_control(x87, mxcsr)
        try:
            return necksim.sweep(grid, mode="mea", jobs=2), necksim._necksim.float_control()
        finally:
            necksim._necksim.set_float_control(0x037F, 0x1F80)

    table, after = in_thread(work)
    pd.testing.assert_frame_equal(table, reference, check_exact=True)
    assert table["Error"].notna().any()
    assert after[0] == x87 and after[1] & ~0x3F == mxcsr


def test_a_failing_press_restores_the_float_control():
    # 53 bits, and the traps of the faults the command reports unmasked: the command must still
    # see them as flags, not as a signal.
    def work():
        necksim._necksim.set_float_control(0x0272, 0x1980)
        try:
            program = necksim.Program()
            program.set("SectionCount", 1)  # ends with a floating-point fault
            error = program.press("heterogeneity").error
            return error, necksim._necksim.float_control()[0]
        finally:
            necksim._necksim.set_float_control(0x037F, 0x1F80)

    error, x87 = in_thread(work)
    assert error == "Invalid floating point operation."
    assert x87 == 0x0272
