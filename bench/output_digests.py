#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Digests of what necksim writes, for a fixed table of cases, so that two builds can be shown to
write the same bytes (a rewrite of the study engine, a refactoring of the batch driver or of the
chart tables).

    bench/output_digests.py NECKSIM [--python DIR] [--dask] [--strip-sweep-id] [> digests.txt]

NECKSIM is the program to run; --python DIR puts DIR (a build's python/ directory) first on the
Python path for the Python cases (necksim.run, necksim.sweep on threads and, with --dask, on a
real local Dask cluster on 127.0.0.1, necksim.calibration.calibrate: a rate table, a load curve
fitted with its intervals and sampled, and the rate table on the cluster). One line per output:
"CASE/FILE SHA256". The JSON states are digested without necksim_version, created and
command_line (the tables' metadata files without dc:creator, dc:created, necksim:version and
necksim:command_line), which name the build, the time and the arguments; --strip-sweep-id also
drops the SweepId column of the results tables, which hashes the version (keep it when both
builds carry the same version). Compare two builds with diff:

    bench/output_digests.py old/src/necksim --python old/python > old.txt
    bench/output_digests.py new/src/necksim --python new/python > new.txt
    diff old.txt new.txt && echo identical
"""

import argparse
import csv
import hashlib
import io
import json
import os
import subprocess
import sys
import tempfile

EXECUTE = ["--press", "heterogeneity", "--press", "curve", "--press", "execute"]
# Three parameters, 24 points, two repeats each in the rate mode.
SWEEP = ["--mode", "rate", "--set", "RepeatCount=2",
         "--sweep", "Heterogeneity=0:60:4", "--sweep", "LoadingRate=0.5:1.5:3",
         "--sweep", "Amax=3000;6000"] + EXECUTE
# The build, the time and the arguments: in the states, and in the results tables' metadata.
VOLATILE = ("necksim_version", "created", "command_line", "dc:creator", "dc:created",
            "necksim:version", "necksim:command_line")


def digest(data):
    return hashlib.sha256(data).hexdigest()


def state_digest(path):
    with open(path, encoding="utf-8") as stream:
        state = json.load(stream)
    for key in VOLATILE:
        state.pop(key, None)
    return digest(json.dumps(state, ensure_ascii=False, sort_keys=True).encode("utf-8"))


def table_digest(path, strip_id):
    with open(path, "rb") as stream:
        data = stream.read()
    if not strip_id:
        return digest(data)
    if path.endswith(".jsonl"):
        lines = []
        for line in data.decode("utf-8").splitlines():
            row = json.loads(line)
            row.pop("SweepId", None)
            lines.append(json.dumps(row, ensure_ascii=False))
        return digest("\n".join(lines).encode("utf-8"))
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    at = rows[0].index("SweepId")
    return digest(repr([row[:at] + row[at + 1:] for row in rows]).encode("utf-8"))


def file_digest(path, strip_id):
    if path.endswith(".json"):
        return state_digest(path)
    if path.endswith(".jsonl") or os.path.basename(path).startswith(("table", "merged", "part")):
        return table_digest(path, strip_id)
    with open(path, "rb") as stream:
        return digest(stream.read())


def run(necksim, arguments, directory, allowed=(0,)):
    # --png renders offscreen through the window program beside NECKSIM.
    result = subprocess.run([necksim] + arguments, cwd=directory, capture_output=True,
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if result.returncode not in allowed:
        sys.exit(f"necksim {' '.join(arguments)}: exit {result.returncode}\n"
                 f"{result.stderr.decode(errors='replace')}")
    return result


def report(case, directory, strip_id, lines):
    for root, _dirs, files in sorted(os.walk(directory)):
        for name in sorted(files):
            path = os.path.join(root, name)
            relative = os.path.relpath(path, directory)
            lines.append(f"{case}/{relative} {file_digest(path, strip_id)}")


def batch_cases(necksim, work, strip_id, lines):
    def case(name, arguments, allowed=(0,), stdout=None):
        directory = os.path.join(work, name)
        os.makedirs(directory)
        result = run(necksim, arguments, directory, allowed)
        if stdout is not None:  # what the case prints, as one more output
            with open(os.path.join(directory, stdout), "wb") as stream:
                stream.write(result.stdout)
        report(name, directory, strip_id, lines)
        return directory

    for mode in ("none", "rate", "temperature", "mea"):
        case(f"run-{mode}", ["--mode", mode] + EXECUTE + ["--json", "state.json", "--csv", "csv"])
    # The pictures of --png (window, charts, specimen picture and notice board) and the summary.
    for mode in ("none", "rate", "temperature", "mea"):
        case(f"png-{mode}", ["--mode", mode, "--set", "RepeatCount=2"] + EXECUTE
             + ["--png", "png", "--summary"], stdout="summary.txt")
    case("comma", ["--decimal-separator", ",", "--set", "1,3=0,5"] + EXECUTE
         + ["--json", "state.json", "--csv", "csv", "--summary"], stdout="summary.txt")
    case("curve-only", ["--press", "curve", "--csv", "csv"])
    for name, arguments in (("list-text", ["--list-parameters"]),
                            ("list-json", ["--list-parameters=json"]), ("help", ["--help"])):
        case(name, arguments, stdout="stdout.txt")
    case("rate-series", ["--mode", "rate", "--set", "RepeatCount=3", "--set", "LoadingRate=0.7"]
         + EXECUTE + ["--json", "state.json", "--csv", "csv", "--save-run", "run.run"])
    case("press-error", ["--set", "LoadingRate=abc"] + EXECUTE + ["--json", "state.json"],
         allowed=(1,))

    # A state whose Execute press was interrupted at repeat 1, cycle 700, replayed.
    source = os.path.join(work, "interrupted-source")
    os.makedirs(source)
    run(necksim, ["--mode", "rate", "--set", "RepeatCount=2"] + EXECUTE + ["--json", "s.json"],
        source)
    with open(os.path.join(source, "s.json"), encoding="utf-8") as stream:
        state = json.load(stream)
    state["actions"][-1]["interrupt"] = {"repeat": 1, "cycle": 700}
    with open(os.path.join(source, "interrupted.json"), "w", encoding="utf-8") as stream:
        json.dump(state, stream, ensure_ascii=False)
    case("replay-interrupted", ["--replay", os.path.join(source, "interrupted.json"),
                                "--json", "state.json", "--csv", "csv"])

    for ending in ("csv", "jsonl"):
        for jobs in ("1", str(len(os.sched_getaffinity(0)))):
            case(f"sweep-{ending}-jobs{'N' if jobs != '1' else '1'}",
                 ["--jobs", jobs] + SWEEP + ["--results", f"table.{ending}"])
    # A sweep from a loaded run file, with its points' files.
    loaded = case("sweep-loaded", ["--load", os.path.join(work, "rate-series", "run.run")]
                  + ["--sweep", "Heterogeneity=10;40"] + EXECUTE
                  + ["--results", "table.csv", "--point-dir", "points",
                     "--point-outputs", "json,csv"])
    del loaded
    for ending in ("csv", "jsonl"):
        name = f"shards-{ending}"
        directory = os.path.join(work, name)
        os.makedirs(directory)
        parts = []
        for shard in range(3):
            part = f"part-{shard}.{ending}"
            run(necksim, ["--shard", f"{shard}/3", "--jobs", "2"] + SWEEP + ["--results", part],
                directory)
            parts.append(part)
        run(necksim, ["--merge-results", f"merged.{ending}"] + parts, directory)
        report(name, directory, strip_id, lines)


PYTHON_CASES = r"""
import hashlib, json, os, sys
import necksim

def out(name, data):
    print(name, hashlib.sha256(data).hexdigest())

def frame_bytes(frame):
    strip = os.environ.get("STRIP_SWEEP_ID") == "1"
    if strip:
        frame = frame.drop(columns=["SweepId"])
    return frame.to_csv(index=False, float_format=repr).encode("utf-8")

def state_bytes(program):
    state = json.loads(program.state_json())
    for key in ("necksim_version", "created", "command_line"):
        state.pop(key, None)
    return json.dumps(state, ensure_ascii=False, sort_keys=True).encode("utf-8")

program = necksim.run({"RepeatCount": 2, "LoadingRate": 0.7}, mode="rate")
out("python-run/results", frame_bytes(program.results()))
out("python-run/state", state_bytes(program))

grid = {"Heterogeneity": [0, 20, 40, 60], "LoadingRate": [0.5, 1.0, 1.5], "Amax": [3000, 6000]}
base = {"RepeatCount": 2}
out("python-sweep/threads-1", frame_bytes(necksim.sweep(grid, base=base, mode="rate", jobs=1)))
out("python-sweep/threads-N", frame_bytes(necksim.sweep(grid, base=base, mode="rate")))

if os.environ.get("DASK") == "1":
    from dask.distributed import Client, LocalCluster
    with LocalCluster(n_workers=2, threads_per_worker=1, host="127.0.0.1",
                      dashboard_address=None, processes=True) as cluster, Client(cluster) as client:
        frame = necksim.sweep(grid, base=base, mode="rate", client=client, batch_size=5)
    out("python-sweep/dask", frame_bytes(frame))

import numpy as np
import pandas as pd
from necksim.calibration import calibrate
rates = np.array([0.3, 0.6, 1.1, 2.0])
data = pd.DataFrame({"LoadingRate_1_s": rates, "Elongation": [0.30, 0.27, 0.25, 0.22]})
result = calibrate(data, {"Amax": (1000, 9000, "log")}, base={"CycleLimit": 20000},
                   seed=3, maxiter=2, popsize=3, polish=False, profile_points=1, jobs=2)
out("python-calibrate/result", json.dumps(result.to_json(), sort_keys=True).encode("utf-8"))

# A load curve fitted with its intervals (the replicates, the quadratic form), and sampled.
stops = {"CycleLimit": 200000, "ElongationTarget": 100}
elongation = np.linspace(0.02, 0.4, 8)
curve = pd.DataFrame({"Elongation": elongation, "Load_kG": 30 - 10 * elongation})
fit = calibrate(curve, {"Amax": (1000, 9000, "log")}, base=stops, seed=1, maxiter=2, popsize=4,
                profile_points=1, replicates=2, jobs=3)
out("python-calibrate/load-curve", json.dumps(fit.to_json(), sort_keys=True).encode("utf-8"))
posterior = calibrate(curve, {"Amax": (1000, 9000, "log")}, base=stops, seed=1, noise=0.01,
                      method="mcmc", walkers=4, steps=3, replicates=2, jobs=3)
out("python-calibrate/mcmc", json.dumps(posterior.to_json(), sort_keys=True).encode("utf-8"))
if os.environ.get("DASK") == "1":
    with LocalCluster(n_workers=2, threads_per_worker=2, host="127.0.0.1",
                      dashboard_address=None, processes=True) as cluster, Client(cluster) as client:
        remote = calibrate(data, {"Amax": (1000, 9000, "log")}, base={"CycleLimit": 20000},
                           seed=3, maxiter=2, popsize=3, polish=False, profile_points=1,
                           client=client)
    out("python-calibrate/dask", json.dumps(remote.to_json(), sort_keys=True).encode("utf-8"))
"""


def python_cases(python_dir, dask, strip_id, lines):
    env = dict(os.environ, PYTHONPATH=python_dir, MPLBACKEND="Agg",
               STRIP_SWEEP_ID="1" if strip_id else "0", DASK="1" if dask else "0")
    result = subprocess.run(["/usr/bin/python3", "-c", PYTHON_CASES], env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"the Python cases failed:\n{result.stderr}")
    lines.extend(line for line in result.stdout.splitlines() if line.startswith("python-"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("necksim")
    parser.add_argument("--python", help="a build's python/ directory")
    parser.add_argument("--dask", action="store_true", help="also sweep on a local Dask cluster")
    parser.add_argument("--strip-sweep-id", action="store_true")
    options = parser.parse_args()
    lines = []
    with tempfile.TemporaryDirectory(prefix="necksim-digests-") as work:
        batch_cases(os.path.abspath(options.necksim), work, options.strip_sweep_id, lines)
    if options.python:
        python_cases(os.path.abspath(options.python), options.dask, options.strip_sweep_id, lines)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
