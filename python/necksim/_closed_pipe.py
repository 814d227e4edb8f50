# SPDX-License-Identifier: GPL-3.0-or-later
"""The package's commands and a reader that stops early: ``necksim-sensitivity ... | head``.

Python ignores SIGPIPE, so a write to a pipe whose reader has gone raises BrokenPipeError, and
the command would end with a traceback (or an "Exception ignored" line when the interpreter
flushes standard output on its way out). A command wrapped here ends quietly instead, with the
exit status of a program that SIGPIPE ended, 128 + 13, as ``yes | head`` reports for ``yes``.
SIGPIPE itself stays ignored: a Dask client's sockets must keep getting errors, not the signal.
"""

import functools
import os
import select
import signal
import sys

__all__ = ["quiet_when_the_reader_leaves"]

CLOSED_PIPE_STATUS = 128 + signal.SIGPIPE


def _reader_left():
    """Whether standard output is a pipe whose reading end is closed (poll reports an error)."""
    try:
        descriptor = sys.stdout.fileno()
    except (AttributeError, OSError, ValueError):
        return False
    poller = select.poll()
    poller.register(descriptor, select.POLLOUT)
    return any(events & select.POLLERR for _, events in poller.poll(0))


def quiet_when_the_reader_leaves(main):
    """``main(argv)`` (returning an exit status) as a command whose standard output may be read
    by a program that stops early: then the rest of the output is dropped, nothing is printed
    and the status is 141. A BrokenPipeError from anywhere else (a socket) is raised as it is."""
    @functools.wraps(main)
    def command(argv=None):
        try:
            try:
                status = main(argv)
            except SystemExit:
                # argparse's --help and usage errors leave through here with output buffered.
                sys.stdout.flush()
                raise
            sys.stdout.flush()
            return status
        except BrokenPipeError:
            if not _reader_left():
                raise
            # What is still buffered goes nowhere, so that the flush at exit does not fail again.
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, sys.stdout.fileno())
            os.close(devnull)
            return CLOSED_PIPE_STATUS
    return command
