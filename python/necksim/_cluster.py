# SPDX-License-Identifier: GPL-3.0-or-later
"""A sweep's points on a Dask cluster: batches of points as tasks, their row batches handed on
as they finish (the study's one output step, ``_stream.StudyOutput``, puts them in point order
and writes them), a lost worker's batches run again by Dask and taken once, a lost scheduler
reported.

How the points are cut (``batches``): a batch holds ``batch_size`` points (default: the study's
points / 300, so that a study makes about 300 tasks, at least min(16, points / (4 × worker
threads)) and at most 500 points a batch). Its points are not consecutive: eight batches share a
window of consecutive points, and each batch takes every eighth piece of the window (a piece: up
to eight per batch, at least 16 consecutive points), so that the long and the short points of a
region of the grid are spread over the window's batches instead of filling one. No more than a
bounded number of batches (``_Scheduler.ahead``) is submitted beyond the oldest window not yet
complete, so the rows waiting for their turn stay bounded however large the study."""

import contextlib
import math
import queue
import time
import uuid
from concurrent.futures import CancelledError

#: The number of tasks a default batch size aims at, and a default batch's bounds in points (at
#: most 500: the rows of a window's batches wait here until the last of them is in, some 300 kB
#: a batch of 500).
TARGET_TASKS = 300
MAX_BATCH = 500
MIN_BATCH = 16

#: Batches that share a window of consecutive points, and pieces of one batch.
WINDOW_BATCHES = 8
MAX_PIECES = 8

#: Seconds a scheduler may take to answer before the sweep is ended with ConnectionError.
SCHEDULER_TIMEOUT = 30.0

#: Seconds without a finished batch after which the scheduler is asked whether it still answers,
#: and how often the wait for a batch looks at the client's connection.
_PROBE_INTERVAL = 5.0
_POLL_INTERVAL = 1.0


def default_batch_size(points, threads):
    """The points of a batch when the caller gives none: about TARGET_TASKS tasks a study, at
    least min(MIN_BATCH, points / (4 × threads)) (four batches a worker thread in a small study)
    and at most MAX_BATCH points."""
    small = min(MIN_BATCH, math.ceil(points / (4 * max(1, threads))))
    return max(1, min(MAX_BATCH, max(math.ceil(points / TARGET_TASKS), small)))


def batches(points, batch_size):
    """The batches of a study of ``points`` points: a list of (window, pieces), each piece a
    (first point, count) range, in submission order. Every point is in exactly one piece and a
    batch holds ``batch_size`` points (fewer in the last window); the windows cover the points
    in order; a window's pieces are dealt out in turn, batch j taking pieces j, j + b, j + 2b,
    ... (b: the window's batches)."""
    per_batch = max(1, min(MAX_PIECES, batch_size // MIN_BATCH))
    small, larger = divmod(batch_size, per_batch)  # the first `larger` rounds one point longer
    # The sizes of a whole window's pieces, round by round.
    sizes = [small + (round_ < larger) for round_ in range(per_batch)
             for _batch in range(WINDOW_BATCHES)]
    result = []
    start = window = 0
    while start < points:
        ranges = []
        for size in sizes:
            if start >= points:
                break
            ranges.append((start, min(size, points - start)))
            start += ranges[-1][1]
        count = min(WINDOW_BATCHES, len(ranges))
        result.extend((window, tuple(ranges[j::count])) for j in range(count))
        window += 1
    return result


def run_pieces(plan, pieces):
    """A cluster task: the row batch of each piece of a batch (a range of points), in the
    batch's order, each piece on one thread of this worker."""
    study = plan.study()
    return [study.run_batch(first, count, 1) for first, count in pieces]


class SchedulerLost(ConnectionError):
    """The Dask scheduler was lost or stopped answering in the middle of a sweep."""


class _Scheduler:
    """The scheduler as the sweep asks it: every question bounded by ``timeout`` seconds (a
    Client's own calls wait for ever on a scheduler that stopped answering)."""

    def __init__(self, client, timeout, total):
        self.client = client
        self.timeout = timeout
        self.total = total
        self.done = 0  # points done, for the error
        self._threads = 1
        self._asked = -math.inf

    def lost(self, why):
        address = getattr(self.client.scheduler, "address", None) or "of the client"
        return SchedulerLost(f"the Dask scheduler {address} {why}; {self.done} of "
                             f"{self.total} points were done when the sweep ended")

    def check(self):
        """Raises SchedulerLost unless the scheduler answers in time."""
        if self.client.status != "running":
            raise self.lost("was lost")
        try:
            identity = self.client.sync(self.client.scheduler.identity,
                                        callback_timeout=self.timeout)
        except Exception:
            raise self.lost(f"did not answer within {self.timeout:g} s") from None
        self._threads = sum(worker.get("nthreads", 1)
                            for worker in identity.get("workers", {}).values())
        self._asked = time.monotonic()

    def threads(self):
        """The worker threads the scheduler knows, asked again at most every two seconds
        (workers join and leave)."""
        if time.monotonic() - self._asked > 2.0:
            self.check()
        return self._threads

    def ahead(self):
        """The batches that may be submitted beyond the oldest window not yet complete: that
        window and as many again, or enough to keep every worker thread busy twice over while it
        finishes."""
        return WINDOW_BATCHES + max(WINDOW_BATCHES, 2 * self.threads())


def _result(future, scheduler):
    """A finished batch's rows. They come through the scheduler, so the wait is bounded too; a
    wait that ends without them (a scheduler lost meanwhile; the client cancels every future
    when its connection breaks) asks the scheduler, which raises SchedulerLost unless it
    answers, and waits again: a batch whose worker was lost before its rows were fetched is
    being run again."""
    while True:
        try:
            return future.result(timeout=scheduler.timeout)
        except (CancelledError, OSError):  # OSError: the client's CommClosedError, TimeoutError
            if future.status == "error":
                raise  # the task's own error
            scheduler.check()
            if future.cancelled():
                raise scheduler.lost("was lost") from None


def batches_on(plan, client, batch_size=None, scheduler_timeout=SCHEDULER_TIMEOUT, first=0):
    """Runs a study's points on ``client``'s cluster: a generator of their row batches as the
    tasks finish, in any order, each batch's rows once whatever Dask ran twice (the order is
    the caller's to restore, keyed by each row batch's first run). The tasks are submitted as it
    is iterated, no more than ``_Scheduler.ahead`` batches beyond the oldest window not yet
    complete. Raises SchedulerLost when the connection to the scheduler breaks, or when, asked
    after _PROBE_INTERVAL seconds without a finished batch, it does not answer within
    ``scheduler_timeout`` seconds: no more than scheduler_timeout + 6 s after the last sign of
    life. Bad arguments raise ValueError here, before anything runs. ``first``: the point to
    begin at (a resumed study's; the points before it are not run)."""
    if not isinstance(scheduler_timeout, (int, float)) or isinstance(scheduler_timeout, bool) \
            or not 0 < scheduler_timeout < math.inf:
        raise ValueError(f"scheduler_timeout is a positive number of seconds, not "
                         f"{scheduler_timeout!r}")
    if batch_size is not None and (not isinstance(batch_size, int)
                                   or isinstance(batch_size, bool) or batch_size < 1):
        raise ValueError(f"batch_size must be at least 1, not {batch_size!r}")
    scheduler = _Scheduler(client, scheduler_timeout, plan.points)
    scheduler.done = first
    return _batches_on(plan, client, batch_size, scheduler, first)


def _batches_on(plan, client, batch_size, scheduler, first):
    if batch_size is None:
        batch_size = default_batch_size(plan.points - first, scheduler.threads())
    plan_batches = [(window, tuple((start + first, count) for start, count in pieces))
                    for window, pieces in batches(plan.points - first, batch_size)]
    specimens = plan.replicates or 1  # runs of a point
    window_batches = {}
    for window, _pieces in plan_batches:
        window_batches[window] = window_batches.get(window, 0) + 1
    arrived = dict.fromkeys(window_batches, 0)  # window -> its batches in so far
    tag = uuid.uuid4().hex[:12]
    finished = queue.Queue()
    futures = {}  # batch index -> its future, until its rows are taken
    taken = set()  # batches whose rows are in
    submitted = complete = next_window = 0  # complete: the batches of the complete windows
    last_news = time.monotonic()
    try:
        while len(taken) < len(plan_batches):
            limit = complete + scheduler.ahead()
            while submitted < len(plan_batches) and submitted < limit:
                # The plan travels with every task (it is small: the grid's texts), so that a
                # task Dask runs again after losing a worker needs nothing that worker held.
                future = client.submit(run_pieces, plan, plan_batches[submitted][1], pure=False,
                                       key=f"necksim-sweep-{plan.sweep_id}-{tag}-{submitted}")
                futures[submitted] = future
                future.add_done_callback(lambda _, index=submitted: finished.put(index))
                submitted += 1
            try:
                index = finished.get(timeout=_POLL_INTERVAL)
            except queue.Empty:
                if client.status != "running":
                    raise scheduler.lost("was lost") from None
                if time.monotonic() - last_news >= _PROBE_INTERVAL:
                    scheduler.check()
                    last_news = time.monotonic()
                continue
            last_news = time.monotonic()
            if index in taken:
                continue
            rows = _result(futures[index], scheduler)
            window, pieces = plan_batches[index]
            if [(batch.first, batch.count) for batch in rows] != [
                    (first * specimens, count * specimens) for first, count in pieces]:
                raise RuntimeError(f"a cluster task of sweep {plan.sweep_id} returned other "
                                   f"points than it was given")
            taken.add(index)
            del futures[index]
            scheduler.done += sum(count for _, count in pieces)
            yield from rows
            arrived[window] += 1
            while next_window in arrived and arrived[next_window] == window_batches[next_window]:
                complete += window_batches[next_window]
                next_window += 1
    except SchedulerLost:
        futures.clear()  # nothing to cancel on a scheduler that is gone
        raise
    finally:
        # The tasks not needed any more (a sweep ended by an error, Ctrl+C or its consumer) are
        # cancelled, waiting no longer than a scheduler may take to answer: one that stopped
        # answering would never confirm. (Client.cancel itself takes no timeout.)
        if futures and client.status == "running":
            with contextlib.suppress(Exception):
                client.sync(client._cancel, list(futures.values()),
                            callback_timeout=scheduler.timeout)
        futures.clear()
