# SPDX-License-Identifier: GPL-3.0-or-later
"""Where a study's row batches go, whatever computed them: put in order, written to the results
file through the compiled writer, counted by the progress bar, and cut into data frames of
consecutive points. The local threads and a cluster's tasks feed the same ``StudyOutput``.

A row batch holds consecutive runs: a run is a point, or with replicates one specimen of a
point (the runs go point after point, each point's specimens in order, as the table has them)."""

import collections
import os

from . import _necksim

#: What ``sweep(..., results=FILE)`` returns: the table's path, its metadata sidecar's path (None
#: for a device such as /dev/stdout), the points and runs written (runs: the points times the
#: specimens of replicates), the runs of which a press ended with an error (their Error column
#: says which), the runs taken up from a partial table by ``resume=True`` (0 for a study run
#: whole), and the study's SweepId.
StudyFile = collections.namedtuple("StudyFile",
                                   "path metadata points runs failed resumed sweep_id")

# Runs that may wait between the local pool and the loop that writes them: with the pool's own
# reorder buffer, what a study holds in memory at most (a run's rows are a few kB).
STREAM_BUFFER = 1024

# A value of the call longer than this is shortened in the sidecar's command_line.
_CALL_VALUE_LIMIT = 1000


def call_text(name, arguments):
    """The Python call that ran a study, as the sidecar's command_line records it: ``name`` with
    the arguments given (a dict of keyword to value), each as its repr, a very long one cut."""
    parts = []
    for keyword, value in arguments.items():
        text = repr(value)
        if len(text) > _CALL_VALUE_LIMIT:
            text = text[:_CALL_VALUE_LIMIT] + "…"
        parts.append(f"{keyword}={text}")
    return [f"necksim.{name}({', '.join(parts)})"]


def results_path(results):
    """The path of a ``results=`` argument (a str or os.PathLike ending in .csv or .jsonl), as
    bytes for the compiled writer."""
    path = os.fsdecode(os.fspath(results))
    if not path.endswith((".csv", ".jsonl")):
        raise ValueError(f"results names a .csv or .jsonl file, not {path!r}")
    return os.fsencode(path)


class Progress:
    """The progress of a study: a tqdm bar (the points done of the total, or with replicates the
    runs, the failed ones, the rate and the time left) for ``None`` (shown where the output is a
    terminal, or in a notebook through ``tqdm.auto``) or ``True`` (always), nothing for
    ``False``, or a callable ``progress(done, total)`` in points, called in point order once per
    point, or with ``each_point`` false once per row batch (a cluster's task)."""

    def __init__(self, progress, points, specimens, description="sweep", each_point=True):
        self.points = points
        self.specimens = specimens
        self.each_point = each_point
        self.runs = 0
        self.failed = 0
        self.callback = None
        self.bar = None
        if callable(progress):
            self.callback = progress
        elif progress is None or progress is True:
            from tqdm.auto import tqdm

            unit = " runs" if specimens > 1 else " points"
            self.bar = tqdm(total=points * specimens, desc=description, unit=unit,
                            dynamic_ncols=True, disable=None if progress is None else False)
            self.bar.set_postfix_str("0 failed", refresh=False)
        elif progress is not False:
            raise TypeError(f"progress is None, True, False or a callable, not {progress!r}")

    def advance(self, runs, failed):
        done = self.runs // self.specimens
        self.runs += runs
        self.failed += failed
        if self.bar is not None:
            if failed:
                self.bar.set_postfix_str(f"{self.failed} failed", refresh=False)
            self.bar.update(runs)
        points = self.runs // self.specimens
        if self.callback is not None and points > done:
            for point in range(done + 1, points + 1) if self.each_point else (points,):
                self.callback(point, self.points)

    def close(self):
        if self.bar is not None:
            self.bar.close()


class StudyOutput:
    """The one step every row batch of a study goes through, in any order it comes: the batches
    wait keyed by their first run until they follow on (the reorder buffer of a cluster's tasks;
    the local pool gives them in order), then each is written to the results file (when there is
    one) and counted by the progress. With ``frame_points`` the rows are handed on as data frames
    of that many consecutive points (cut at whole multiples of that many points from the first
    point, the last one shorter), else kept for one data frame of the whole table at the end,
    unless ``keep`` is false (a study that only writes its file). A callable ``progress`` is
    called once per point, or with ``progress_each_point`` false once per batch.

    With ``resume`` the results file's partial table is taken up: its complete runs are kept,
    and the study goes on from ``first_run``; a batch that begins before it (a cluster's batch of
    whole points) gives only its runs from there on."""

    def __init__(self, plan, results=None, frame_points=None, progress=None, keep=True,
                 call=None, progress_each_point=True, resume=False):
        self.plan = plan
        self.study = plan.study()
        self.columns = self.study.columns
        self.runs = self.study.runs
        self.specimens = self.runs // plan.points
        self.frame_runs = None if frame_points is None else frame_points * self.specimens
        self.keep = keep or frame_points is not None
        self.waiting = {}  # first run -> batch, for batches ahead of the next one
        self.slices = collections.deque()  # (batch, from, to) not yet in a frame
        self.sliced = 0  # their runs
        self.file = None
        self.first_run = 0
        kept_failed = 0
        if results is not None:
            self.file = _necksim.ResultsFile(self.study, results_path(results), call, resume)
            self.first_run, kept_failed = self.file.kept, self.file.kept_failed
        self.next_run = self.first_run
        self.progress = Progress(progress, plan.points, self.specimens,
                                 each_point=progress_each_point)
        self.progress.advance(self.first_run, kept_failed)

    def add(self, batch):
        """Takes one row batch; returns the data frames it completes (with ``frame_points``)."""
        # Waiting under the run it is taken at: its first, or the next run for the one batch that
        # straddles it (a resumed study's first batch of whole points).
        key = batch.first if batch.first >= self.next_run else self.next_run
        if batch.first + batch.count <= self.next_run or key in self.waiting:
            raise ValueError(f"the runs from {batch.first} came twice")
        self.waiting[key] = batch
        frames = []
        while (batch := self.waiting.pop(self.next_run, None)) is not None:
            start = self.next_run - batch.first
            if self.file is not None:
                self.file.write(batch, start)
            self.next_run += batch.count - start
            if self.keep:
                self.slices.append((batch, start, batch.count))
                self.sliced += batch.count - start
            self.progress.advance(batch.count - start, batch.failed_from(start))
            if self.frame_runs is not None:
                while self.sliced >= self._frame_rest():
                    frames.append(self._frame(self._frame_rest()))
        return frames

    def _frame_rest(self):
        """The runs of the frame the pending slices begin: up to a whole multiple of the
        frame's runs, so that every frame holds whole points, a resumed study's too."""
        begin = self.next_run - self.sliced
        return (begin // self.frame_runs + 1) * self.frame_runs - begin

    def _frame(self, runs):
        from ._sweep import frame_of

        taken = []
        while runs > 0:
            batch, start, end = self.slices.popleft()
            if end - start > runs:
                self.slices.appendleft((batch, start + runs, end))
                end = start + runs
            taken.append((batch, start, end))
            runs -= end - start
            self.sliced -= end - start
        return frame_of(self.columns, self.study.data(taken))

    def rest(self):
        """The data frame of the rows not yet handed on (with ``frame_points``: the last,
        shorter frame, or none)."""
        if self.next_run != self.runs:
            raise RuntimeError(f"a study ended after {self.next_run} of its {self.runs} runs")
        if not self.keep or (self.frame_runs is not None and self.sliced == 0):
            return []
        return [self._frame(self.sliced)]

    def close(self):
        """Closes the results file (with the "incomplete" line of a study that stopped early:
        the table as the batch interface leaves it, its partial table kept for a resume) and the
        progress bar."""
        try:
            if self.file is not None:
                self.file.close()
        finally:
            self.progress.close()

    def summary(self):
        path = os.fsdecode(self.file.path)
        # A device or a pipe (/dev/stdout) gets no sidecar.
        metadata = path + "-metadata.json" if os.path.isfile(path) else None
        return StudyFile(path, metadata, self.next_run // self.specimens, self.next_run,
                         self.progress.failed, self.first_run, self.plan.sweep_id)


def local_batches(study, jobs, first_run=0):
    """The row batches of a study's runs (a compiled ``_necksim.Sweep``) from ``first_run`` on,
    on ``jobs`` local threads, in order, as they finish; closing the generator ends the running
    presses at their cycle."""
    stream = _necksim.StudyStream(study, first_run, study.runs - first_run, jobs, STREAM_BUFFER)
    try:
        while (batch := stream.next(STREAM_BUFFER)) is not None:
            yield batch
    finally:
        stream.close()


def frames(output, batches):
    """The data frames of a study with ``frame_points`` as its batches come; the file is closed
    when the last is handed on, or when the loop stops early (the generator closed)."""
    try:
        for batch in batches:
            yield from output.add(batch)
        yield from output.rest()
    finally:
        batches.close()
        output.close()
