#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The results tables of a few sweeps (every mode, failing points, a table that stopped early)
# against docs/schema/necksim-results-1.schema.json, and their metadata sidecars (FILE-metadata.json
# of sweeps, a single run, CSV and JSON Lines, merged tables, statistics tables) against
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
# Statistics tables: of a design with replicates (CSV and JSON Lines), of two shards together and
# of one alone, of tables without sidecars.
"$necksim" --set CycleLimit=100000 --set ElongationTarget=100 --design lhs:3 --seed 2 \
  --vary 'Heterogeneity=uniform(20,60)' --replicates 3 "${presses[@]}" --results lhs.csv 2>/dev/null
"$necksim" --statistics stats-lhs.csv lhs.csv
"$necksim" --statistics stats-lhs.jsonl lhs.csv
"$necksim" --statistics stats-parts.csv part-0.csv part-1.csv
"$necksim" --statistics stats-part.jsonl part-1.csv
"$necksim" --statistics stats-bare.csv bare-0.csv bare-1.csv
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
    titles = {c["name"]: c["dc:title"] for c in columns}
    assert all(titles.values()), table
    assert units["LoadingRate_1_s"] == "1/s", table
    if not table.startswith("stats-"):
        assert meta["dc:title"] == "necksim results table", table
        assert units["PeakLoad_N"] == "N", table
        assert types["LastCycle"] == "integer" and types["Elongation"] == "double", table
        continue
    # A statistic of a quantity has its unit and type; a count, a share and a method none.
    assert meta["dc:title"] == "necksim statistics table", table
    for name in ("PeakLoad_kG_mean", "PeakLoad_kG_sd", "PeakLoad_kG_q05", "PeakLoad_kG_ci_low"):
        assert units[name] == "kG" and types[name] == "double", (table, name)
    assert units["PeakLoad_N_ci_high"] == "N" and units["NeckDiameter_mm_q50"] == "mm", table
    for name in ("LastCycle_n", "Specimens", "Stops_neck_rate", "StopShare_neck_rate",
                 "Elongation_mean", "ElongationNeckRate_ci", "BootstrapSeed"):
        assert units[name] is None, (table, name)
    assert types["Specimens"] == types["Stops_neck_rate"] == "integer", table
    assert types["StopShare_neck_rate"] == "double" and types["Elongation_ci"] == "string", table
    assert titles["PeakLoad_kG_mean"] == "Peak load: mean over the specimens", titles
    assert "95 % confidence interval of the mean" in titles["Elongation_ci_low"], titles
    assert "neck_rate" in titles["ElongationNeckRate_mean"], titles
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
assert grid["necksim:design"]["replicates"] is None, grid["necksim:design"]
# The statistics of a study: its fixed settings and design with the replicates from the results'
# sidecar, how the statistics were taken, and the command.
lhs = json.load(open("lhs.csv-metadata.json"))
assert lhs["necksim:design"]["replicates"] == 3 and lhs["necksim:design"]["seed"] == 2, lhs
stats = json.load(open("stats-lhs.csv-metadata.json"))
assert stats["necksim:fixed"] == lhs["necksim:fixed"], stats["necksim:fixed"]
assert stats["necksim:design"] == lhs["necksim:design"], stats["necksim:design"]
assert stats["necksim:command_line"] == ["--statistics", "stats-lhs.csv", "lhs.csv"]
assert stats["necksim:statistics"] == {
    "summarised_from": ["lhs.csv"], "grouped_by": ["point", "repeat"], "points": 3,
    "quantiles": [0.05, 0.5, 0.95], "confidence_level": 0.95, "bootstrap_from": 20,
    "bootstrap_resamples": 2000, "bootstrap_seed": 0}, stats["necksim:statistics"]
assert "dialect" not in json.load(open("stats-lhs.jsonl-metadata.json"))
# Shards together that hold every point are the whole study; one alone keeps its shard.
parts = json.load(open("stats-parts.csv-metadata.json"))["necksim:design"]
assert parts["shard"] == {"index": 0, "count": 1} and parts["replicates"] is None, parts
assert parts["sweep_id"] == json.load(open("part-0.csv-metadata.json"))["necksim:design"]["sweep_id"]
part = json.load(open("stats-part.jsonl-metadata.json"))
assert part["necksim:design"]["shard"] == {"index": 1, "count": 2}, part["necksim:design"]
assert part["necksim:statistics"]["points"] == 1, part["necksim:statistics"]
# Without sidecars: what the rows say.
bare = json.load(open("stats-bare.csv-metadata.json"))
assert bare["necksim:fixed"] is None and bare["necksim:design"]["kind"] == "unknown", bare
assert bare["necksim:design"]["sweep_id"] == parts["sweep_id"], bare["necksim:design"]
assert bare["necksim:design"]["points"] == 3, bare["necksim:design"]
print(f"results metadata: {len(tables) - 2} sidecars valid")
CHECK
