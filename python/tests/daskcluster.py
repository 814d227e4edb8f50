# SPDX-License-Identifier: GPL-3.0-or-later
# A real Dask cluster for the tests: Debian's dask-scheduler and dask-worker programs on
# 127.0.0.1 only, each in its own process group, stopped at the end whatever happened.
import contextlib
import json
import os
import signal
import subprocess
import time

SCHEDULER = "/usr/bin/dask-scheduler"
WORKER = "/usr/bin/dask-worker"
START_TIMEOUT = 60  # s


def _stop(process):
    if process.poll() is not None:
        return
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGTERM)
        os.killpg(process.pid, signal.SIGCONT)  # a stopped process, too
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)
        process.wait(timeout=10)


def kill(process):
    """Kills a worker (its nanny and the worker process) at once, as a lost machine would."""
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGKILL)
    process.wait(timeout=10)


class Cluster:
    """A running scheduler and its workers; unpacks as (client, worker processes)."""

    def __init__(self, directory, scheduler_file, start):
        self.directory = directory
        self.scheduler_file = scheduler_file
        self.start = start
        self.client = None
        self.scheduler = None
        self.workers = []  # every worker started, the killed ones too

    def __iter__(self):
        return iter((self.client, self.workers))

    def add_worker(self):
        """Starts one more single-thread worker, as a machine joining the cluster."""
        index = len(self.workers)
        self.workers.append(self.start(
            [WORKER, "--host", "127.0.0.1", "--no-dashboard", "--nthreads", "1",
             "--scheduler-file", self.scheduler_file, "--death-timeout", "60",
             "--local-directory", os.path.join(self.directory, f"worker-{index}"),
             "--name", f"worker-{index}"]))
        return self.workers[-1]

    def busy_workers(self):
        """The processes of the workers that are running a task now (worker names are their
        indices in self.workers)."""
        names = {address: info["name"]
                 for address, info in self.client.scheduler_info()["workers"].items()}
        return [self.workers[int(str(names[address]).split("-")[1])]
                for address, keys in self.client.processing().items()
                if keys and address in names]


@contextlib.contextmanager
def dask_cluster(directory, workers=2, env=None):
    """Yields a Cluster (unpacking as (client, worker processes)) of a scheduler and `workers`
    single-thread workers."""
    from dask.distributed import Client

    directory = str(directory)
    scheduler_file = os.path.join(directory, "scheduler.json")
    env = dict(os.environ if env is None else env)
    log = open(os.path.join(directory, "cluster.log"), "w")
    processes = []

    def start(arguments):
        process = subprocess.Popen(arguments, stdout=log, stderr=subprocess.STDOUT, env=env,
                                   cwd=directory, start_new_session=True)
        processes.append(process)
        return process

    cluster = Cluster(directory, scheduler_file, start)
    try:
        # The idle and death timeouts end the cluster on its own should this process die
        # without its clean-up.
        cluster.scheduler = start([SCHEDULER, "--host", "127.0.0.1", "--port", "0",
                                   "--no-dashboard", "--scheduler-file", scheduler_file,
                                   "--idle-timeout", "300"])
        deadline = time.monotonic() + START_TIMEOUT
        while True:
            try:
                with open(scheduler_file) as file:
                    address = json.load(file)["address"]
                break
            except (OSError, ValueError, KeyError):
                if time.monotonic() > deadline or processes[0].poll() is not None:
                    raise RuntimeError("the Dask scheduler did not start") from None
                time.sleep(0.1)
        assert address.startswith("tcp://127.0.0.1:"), address
        for _ in range(workers):
            cluster.add_worker()
        cluster.client = Client(scheduler_file=scheduler_file, timeout=START_TIMEOUT)
        cluster.client.wait_for_workers(workers, timeout=START_TIMEOUT)
        yield cluster
    finally:
        if cluster.client is not None:
            with contextlib.suppress(Exception):
                cluster.client.close(timeout=10)
        for process in reversed(processes):
            _stop(process)
        log.close()
