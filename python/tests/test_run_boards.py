# SPDX-License-Identifier: GPL-3.0-or-later
# Arbitrary boards on the study's pool (_necksim.run_boards, the calibration's engine): each board
# gives what a Program given the same cells, mode and presses gives, to the last bit, in board
# order whatever the threads; bad input and an exception of the caller's are raised cleanly.
import numpy as np
import pytest

import necksim
from necksim import _necksim
from necksim._program import mode_index

COMMANDS = dict(_necksim.commands())
FULL = [COMMANDS[name] for name in ("heterogeneity", "curve", "execute")]
BASE = {"CycleLimit": "20000", "RepeatCount": "2"}
# (the board's own cells, mode): a load curve, a rate series, a temperature series, a command
# that ends with an error (an unreadable loading rate), the m, E, A mode.
BOARDS = [
    ({"LoadingRate": "1.5"}, None),
    ({"LoadingRate": "0.7", "Amax": "4000"}, "rate"),
    ({"Heterogeneity": "40", "TemperatureStep": "20"}, "temperature"),
    ({"LoadingRate": "fast"}, None),
    ({"LoadingRate": "0.5"}, "mea"),
]


def address(name):
    return necksim.PARAMETERS[name]["column"], necksim.PARAMETERS[name]["row"]


def cells(board):
    return [(address(name), text) for name, text in board.items()]


def program_run(board, mode):
    """(error, load curve x, y, first repeat's elongation) of a Program given the same."""
    program = necksim.Program()
    for name, text in {**BASE, **board}.items():
        program.set(name, text)
    if mode is not None:
        program.mode = mode
    for command in ("heterogeneity", "curve", "execute"):
        press = program.press(command)
    x, y = program.series("Chart3", 1)
    repeats = press.run.repeats if press.run is not None else []
    return press.error, x, y, repeats[0].Elongation if repeats else None


def pool_runs(boards, mode, jobs, base=BASE):
    taken = []
    _necksim.run_boards(".", cells(base), None if mode is None else mode_index(mode),
                        FULL, [cells(board) for board in boards], jobs,
                        lambda k, *run: taken.append((k, run)))
    assert [k for k, _ in taken] == list(range(len(boards)))
    return [run for _, run in taken]


@pytest.mark.parametrize("jobs", [1, 3])
@pytest.mark.parametrize("board, mode", BOARDS, ids=[mode or "no mode" for _, mode in BOARDS])
def test_a_board_gives_what_a_program_gives(board, mode, jobs):
    # The same board three times among others: every copy is the program's, in order.
    other = {"LoadingRate": "2.2"}
    runs = pool_runs([board, other, board, other, board], mode, jobs)
    error, x, y, elongation = program_run(board, mode)
    for got in runs[0::2]:
        assert got[0] == error
        assert got[1].dtype == np.float64 and got[1].tobytes() == x.tobytes()
        assert got[2].tobytes() == y.tobytes()
        assert got[3] == elongation
    assert runs[1][1].tobytes() == program_run(other, mode)[1].tobytes()


def test_the_base_cells_are_typed_before_the_boards_own():
    # A board's cell overrides the base's; without it the base's text holds.
    typed = pool_runs([{}, {"LoadingRate": "2.2"}], None, 2, base={**BASE, "LoadingRate": "0.4"})
    assert typed[0][3] == program_run({"LoadingRate": "0.4"}, None)[3]
    assert typed[1][3] == program_run({"LoadingRate": "2.2"}, None)[3]
    assert typed[0][3] != typed[1][3]


def test_a_neck_rate_limit_out_of_reach_is_handed_back_as_its_warning():
    run = pool_runs([{"SectionCount": "1", "NeckRateLimit": "5"}], None, 1)[0]
    assert run[0] is None
    assert "NeckRateLimit" in run[4]
    assert pool_runs([{}], None, 1)[0][4] is None


def test_an_exception_of_take_stops_the_boards_and_is_raised():
    seen = []

    def take(k, *run):
        seen.append(k)
        if k == 2:
            raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        _necksim.run_boards(".", [], None, FULL, [cells({"LoadingRate": "1"})] * 40, 3, take)
    assert seen == [0, 1, 2]


@pytest.mark.parametrize("arguments, message", [
    ({"jobs": 0}, "jobs must be at least 1, not 0"),
    ({"boards": [[((0, 1), "x")]]}, r"cell \(0, 1\) is not one of the 24 value cells"),
    ({"boards": [[((9, 1), "x")]]}, r"cell \(9, 1\) is outside"),
    ({"base": [((1, 12), "x")]}, r"cell \(1, 12\) is outside"),
    ({"mode": 7}, "mode index 7 is outside"),
    ({"presses": [3]}, "command 3 is outside"),
    ({"separator": ";"}, "decimal_separator must be"),
])
def test_bad_input_is_refused_before_anything_runs(arguments, message):
    taken = []
    call = {"separator": ".", "base": [], "mode": None, "presses": FULL,
            "boards": [cells({"LoadingRate": "1"})], "jobs": 1,
            "take": lambda k, *run: taken.append(k)}
    call.update(arguments)
    with pytest.raises(ValueError, match=message):
        _necksim.run_boards(**call)
    assert taken == []


def test_no_boards_run_nothing():
    _necksim.run_boards(".", [], None, FULL, [], 4, lambda k, *run: pytest.fail("a board ran"))
