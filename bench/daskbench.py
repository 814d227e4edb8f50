# SPDX-License-Identifier: GPL-3.0-or-later
"""A local Dask cluster for the benchmarks: Debian's dask-scheduler and `workers` one-thread
dask-worker processes on 127.0.0.1, free ports, each in a process group of its own within this
process's session, stopped at the end.
Processes started here inherit this process's processor affinity."""
import contextlib
import json
import os
import signal
import subprocess
import tempfile
import time

START_TIMEOUT = 60  # s


@contextlib.contextmanager
def local_cluster(workers):
    """Yields the scheduler file of a running scheduler with `workers` one-thread workers."""
    from dask.distributed import Client

    with tempfile.TemporaryDirectory(prefix="necksim-dask-") as directory:
        scheduler_file = os.path.join(directory, "scheduler.json")
        log = open(os.path.join(directory, "cluster.log"), "w")
        processes = []
        # The processes start in the cluster's directory: PYTHONPATH=build/python must not be
        # read from there.
        env = dict(os.environ)
        if "PYTHONPATH" in env:
            env["PYTHONPATH"] = os.pathsep.join(os.path.abspath(part) for part in
                                                env["PYTHONPATH"].split(os.pathsep) if part)

        def start(arguments):
            # A process group of its own (stopped whole), but this process's session: with the
            # kernel's autogroup scheduling a session of its own would give each worker a share
            # of the processors as large as this whole process's, and the threads they are
            # compared with would get less on a loaded machine.
            processes.append(subprocess.Popen(arguments, stdout=log, stderr=subprocess.STDOUT,
                                              cwd=directory, env=env, process_group=0))

        try:
            start(["/usr/bin/dask-scheduler", "--host", "127.0.0.1", "--port", "0",
                   "--no-dashboard", "--scheduler-file", scheduler_file, "--idle-timeout", "3600"])
            deadline = time.monotonic() + START_TIMEOUT
            while not os.path.exists(scheduler_file):
                if time.monotonic() > deadline or processes[0].poll() is not None:
                    raise RuntimeError("the Dask scheduler did not start")
                time.sleep(0.1)
            time.sleep(0.2)  # the file is written whole, but give it a moment
            with open(scheduler_file) as file:
                assert json.load(file)["address"].startswith("tcp://127.0.0.1:")
            for i in range(workers):
                start(["/usr/bin/dask-worker", "--host", "127.0.0.1", "--no-dashboard",
                       "--nthreads", "1", "--scheduler-file", scheduler_file,
                       "--death-timeout", "60", "--memory-limit", "0",
                       "--local-directory", os.path.join(directory, f"worker-{i}")])
            with Client(scheduler_file=scheduler_file, timeout=START_TIMEOUT) as client:
                client.wait_for_workers(workers, timeout=START_TIMEOUT)
            yield scheduler_file
        finally:
            for process in reversed(processes):
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(process.pid, signal.SIGTERM)
            for process in processes:
                try:
                    process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    with contextlib.suppress(ProcessLookupError):
                        os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
            log.close()


def worker_cpu_seconds(client):
    """The processor time (user + system, s) the workers' processes have used so far."""
    import resource

    def used():
        usage = resource.getrusage(resource.RUSAGE_SELF)
        return usage.ru_utime + usage.ru_stime

    return sum(client.run(used).values())


def worker_peak_mb(client):
    """The largest peak resident memory (MB) of the workers' processes."""
    import resource

    return max(client.run(lambda: resource.getrusage(resource.RUSAGE_SELF).ru_maxrss).values()) \
        / 1024
