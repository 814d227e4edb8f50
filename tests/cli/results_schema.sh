#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The results tables of a few sweeps (every mode, failing points, a table that stopped early)
# against docs/schema/necksim-results-1.schema.json, and their metadata sidecars (FILE-metadata.json
# of sweeps, a single run, CSV and JSON Lines, merged tables) against
# necksim-results-metadata-1.schema.json beside it, with Debian's python3-jsonschema.
# Usage: results_schema.sh NECKSIM_BINARY SCHEMA
set -euo pipefail
necksim=$(realpath "$1")
schema=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
presses=(--press heterogeneity --press curve --press execute)
"$necksim" --mode mea --sweep 'YoungModulus=10000;0;x' "${presses[@]}" --results mea.jsonl 2>/dev/null || true
"$necksim" --mode rate --set RepeatCount=2 --sweep 'Heterogeneity=0:60:3' "${presses[@]}" --results rate.jsonl 2>/dev/null
"$necksim" --mode temperature --set RepeatCount=2 --sweep 'LoadingRate=0.5;1.1' "${presses[@]}" --results temperature.jsonl 2>/dev/null
"$necksim" --sweep 'Heterogeneity=20;46' --shard 1/2 "${presses[@]}" --results none.jsonl 2>/dev/null
printf '{"incomplete": true, "done": 1, "total": 2}\n' >> none.jsonl
# Sidecars: a CSV sweep with a loaded run file and a press after the values, a single run, shards
# and their merge, a merge of tables without sidecars.
"$necksim" --mode rate --set RepeatCount=2 --save-run base.json
"$necksim" --load base.json --set LoadingRate=0.5 --sweep 'Heterogeneity=20;46' --sweep 'CycleLimit=200;300' \
  "${presses[@]}" --press execute --results grid.csv 2>/dev/null
"$necksim" --set CycleLimit=100000 --set ElongationTarget=100 "${presses[@]}" --results single.csv 2>/dev/null
for i in 0 1; do
  "$necksim" --shard $i/2 --sweep 'Heterogeneity=20;46;80' "${presses[@]}" --results part-$i.csv 2>/dev/null
done
"$necksim" --merge-results merged.csv part-0.csv part-1.csv
cp part-0.csv bare-0.csv && cp part-1.csv bare-1.csv
"$necksim" --merge-results bare.csv bare-0.csv bare-1.csv
/usr/bin/python3 - "$schema" ./*.jsonl <<'PY'
import json, sys
import jsonschema
schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
lines = 0
for path in sys.argv[2:]:
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        errors = list(validator.iter_errors(json.loads(line)))
        if errors:
            sys.exit(f"{path}:{number}: {errors[0].message}")
        lines += 1
# Every key a row has is described, or is a swept parameter of that table.
described = set(schema["$defs"]["row"]["properties"])
for name in ("mea", "rate"):
    row = json.loads(open(f"{name}.jsonl").readline())
    extra = set(row) - described
    assert extra <= {"YoungModulus", "Heterogeneity"}, extra
print(f"results schema: {lines} lines valid")
PY
/usr/bin/python3 - "$(dirname "$schema")/necksim-results-metadata-1.schema.json" "$necksim" <<'CHECK'
import csv, json, os, subprocess, sys
import jsonschema
schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
version = subprocess.run([sys.argv[2], "--version"], capture_output=True, text=True).stdout.split()[1]
tables = sorted(f for f in os.listdir(".") if f.endswith((".csv", ".jsonl")))
for table in tables:
    if table.startswith("bare-"):
        continue
    meta = json.load(open(table + "-metadata.json", encoding="utf-8"))
    errors = list(validator.iter_errors(meta))
    if errors:
        sys.exit(f"{table}-metadata.json: {errors[0].message}")
    assert meta["url"] == table and meta["necksim:version"] == version, table
    # Every column of the table, in order, with its type and unit.
    if table.endswith(".csv"):
        header = next(csv.reader(open(table, encoding="utf-8", newline="")))
    else:
        header = list(json.loads(open(table, encoding="utf-8").readline()))
    columns = meta["tableSchema"]["columns"]
    assert [c["name"] for c in columns] == header, table
    units = {c["name"]: c.get("schema:unitText") for c in columns}
    types = {c["name"]: c["datatype"] for c in columns}
    assert units["PeakLoad_N"] == "N" and units["LoadingRate_1_s"] == "1/s", table
    assert types["LastCycle"] == "integer" and types["Elongation"] == "double", table
    assert all(c["dc:title"] for c in columns), table
grid = json.load(open("grid.csv-metadata.json"))
fixed, design = grid["necksim:fixed"], grid["necksim:design"]
# The whole base board: the run file's mode and repeats, the --set after it; the swept cells'
# texts before the point's values.
assert fixed["mode"] == "rate" and fixed["board"]["RepeatCount"] == "2", fixed
assert fixed["board"]["LoadingRate"] == "0.5" and fixed["board"]["CycleLimit"] == "1400", fixed
assert fixed["after_values"] == ["--press heterogeneity", "--press curve", "--press execute",
                                 "--press execute"], fixed
assert design["kind"] == "grid" and design["points"] == 4, design
assert design["axes"] == [{"name": "Heterogeneity", "size": 2, "values": ["20", "46"]},
                          {"name": "CycleLimit", "size": 2, "values": ["200", "300"]}], design
assert grid["necksim:command_line"][:2] == ["--load", "base.json"], grid["necksim:command_line"]
sweep_id = next(csv.DictReader(open("grid.csv", encoding="utf-8", newline="")))["SweepId"]
assert design["sweep_id"] == sweep_id, design
single = json.load(open("single.csv-metadata.json"))["necksim:design"]
assert single["kind"] == "single" and single["points"] == 1 and single["axes"] == [], single
assert json.load(open("part-1.csv-metadata.json"))["necksim:design"]["shard"] == {"index": 1, "count": 2}
merged = json.load(open("merged.csv-metadata.json"))
assert merged["necksim:design"]["shard"] == {"index": 0, "count": 1}, merged["necksim:design"]
assert merged["necksim:merged_from"] == ["part-0.csv", "part-1.csv"]
assert merged["necksim:command_line"] == ["--merge-results", "merged.csv", "part-0.csv", "part-1.csv"]
assert merged["necksim:fixed"] == json.load(open("part-0.csv-metadata.json"))["necksim:fixed"]
bare = json.load(open("bare.csv-metadata.json"))
assert bare["necksim:fixed"] is None and bare["necksim:design"]["kind"] == "unknown", bare
print(f"results metadata: {len(tables) - 2} sidecars valid")
CHECK
