#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The results tables of a few sweeps (every mode, failing points, a table that stopped early)
# against docs/schema/necksim-results-1.schema.json, with Debian's python3-jsonschema.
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
