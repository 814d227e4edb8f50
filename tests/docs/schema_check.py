#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Validates the state and run files of a table of short runs (every mode, errors, repeats) and the
# partial tables' identities of killed studies against the JSON schemas, and checks that the guides' field reference names every field of
# the state and of the repeat record the schema describes.
# Usage: schema_check.py NECKSIM_BINARY SCHEMA_DIR GUIDE...
import json
import os
import subprocess
import sys
import tempfile
import time

import jsonschema

binary, schema_dir, guides = sys.argv[1], sys.argv[2], sys.argv[3:]


def load(name):
    with open(os.path.join(schema_dir, name), encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


state_schema, run_schema = load("necksim-state-1.schema.json"), load("necksim-run-1.schema.json")

PRESSES = ["--press", "heterogeneity", "--press", "curve", "--press", "execute"]
RUNS = {
    "nothing pressed": ([], 0),
    "default run": (PRESSES, 0),
    "rate series": (["--mode", "rate", "--set", "RepeatCount=3", "--set", "CycleLimit=200"] + PRESSES, 0),
    "temperature series": (["--mode", "temperature", "--set", "RepeatCount=2", "--set", "CycleLimit=200"] + PRESSES, 0),
    "m, E, A probes": (["--mode", "mea", "--set", "MeasureStep=0.005", "--set", "CycleLimit=300"] + PRESSES, 0),
    "error in a board cell": (["--set", "CycleLimit=x"] + PRESSES, 1),
    "arithmetic error": (["--set", "LoadingRate=100"] + PRESSES, 1),
    "seventh repeat": (["--mode", "rate", "--set", "RepeatCount=7", "--set", "CycleLimit=3"] + PRESSES, 1),
    "comma separator": (["--decimal-separator", ",", "--set", "LoadingRate=0,9", "--set", "CycleLimit=50"] + PRESSES, 0),
}

failures = 0
with tempfile.TemporaryDirectory() as work:
    for name, (arguments, status) in RUNS.items():
        state_path, run_path = os.path.join(work, "state.json"), os.path.join(work, "run.json")
        result = subprocess.run([binary] + arguments + ["--json", state_path, "--save-run", run_path],
                                capture_output=True)
        if result.returncode != status:
            print(f"FAILED {name}: exit status {result.returncode}, expected {status}: {result.stderr!r}")
            failures += 1
            continue
        for path, validator in ((state_path, state_schema), (run_path, run_schema)):
            with open(path, encoding="utf-8") as f:
                document = json.load(f)
            errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
            for error in errors[:5]:
                print(f"FAILED {name}, {os.path.basename(path)}: {list(error.path)}: {error.message[:200]}")
            failures += bool(errors)
        print(f"ok {name}")

# The schema must reject what is not a state: a check that validation can fail.
for broken in ({"format": "necksim-state/1"}, {"created": "yesterday"}):
    if state_schema.is_valid(broken):
        print(f"FAILED: the state schema accepts {broken}")
        failures += 1
if run_schema.is_valid({"format": "necksim-run/1", "parameters": {"LoadingRate": 1.1}}):
    print("FAILED: the run schema accepts a number as a parameter text")
    failures += 1

# The partial table's identity (FILE.partial.json) of studies killed once their first row is in:
# a grid in CSV, replicates and a shard in JSON Lines.
partial_schema = load("necksim-partial-1.schema.json")
# A few tenths of a second a point.
SLOW = ["--set", "3,7=150000", "--set", "1,7=100", "--set", "2,7=1e9", "--jobs", "1"] + PRESSES
STUDIES = {
    "grid": (["--sweep", "Heterogeneity=10:86:20"], "grid.csv"),
    "replicates and a shard": (["--design", "lhs:8", "--vary", "Heterogeneity=uniform(10,80)",
                                "--replicates", "2", "--shard", "1/2"], "lhs.jsonl"),
}
with tempfile.TemporaryDirectory() as work:
    for name, (arguments, table) in STUDIES.items():
        path = os.path.join(work, table)
        study = subprocess.Popen([binary] + SLOW + arguments + ["--results", path],
                                 stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and study.poll() is None:
                if os.path.exists(path + ".partial") and os.path.getsize(path + ".partial") > 0:
                    with open(path + ".partial", "rb") as f:
                        if f.read().count(b"\n") >= 2:
                            break
                time.sleep(0.01)
            study.kill()
        finally:
            study.wait()
        try:
            with open(path + ".partial.json", encoding="utf-8") as f:
                document = json.load(f)
        except OSError as error:
            print(f"FAILED {name}: no partial identity: {error}")
            failures += 1
            continue
        errors = sorted(partial_schema.iter_errors(document), key=lambda e: list(e.path))
        for error in errors[:5]:
            print(f"FAILED {name}, {table}.partial.json: {list(error.path)}: {error.message[:200]}")
        failures += bool(errors)
        if document.get("table") != table:
            print(f"FAILED {name}: the identity names {document.get('table')!r}, not {table!r}")
            failures += 1
        print(f"ok partial identity, {name}")
        if name == "grid":
            for key in ("shard", "columns"):
                broken = dict(document)
                broken.pop(key)
                if partial_schema.is_valid(broken):
                    print(f"FAILED: the partial schema accepts an identity without {key}")
                    failures += 1

# The guides' field reference: every field the schema describes, in backticks.
state = state_schema.schema["properties"]
repeat = state["presses"]["items"]["properties"]["run"]["properties"]["repeats"]["items"]["properties"]
names = list(state) + list(repeat)
for guide in guides:
    with open(guide, encoding="utf-8") as f:
        text = f.read()
    for field in names:
        if f"`{field}`" not in text:
            print(f"FAILED: {os.path.basename(guide)} does not describe the field `{field}`")
            failures += 1

print(f"{len(RUNS)} runs validated, {failures} failures")
sys.exit(1 if failures else 0)
