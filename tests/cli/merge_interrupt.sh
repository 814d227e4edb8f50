#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ctrl+C (SIGINT) during --merge-results: exit status 130, one line, the previous merged table as
# it was, no temporary left. The shards are a million rows made from one row of a real table,
# enough for the merge to take a while.
source "$(dirname "$0")/signal_support.sh" "$1"

"$necksim" --set CycleLimit=5 --press heterogeneity --press curve --press execute \
  --sweep Heterogeneity=10 --results one.csv 2>/dev/null
/usr/bin/python3 - <<'PY'
lines = open("one.csv", newline="").read().split("\r\n")
header, row = lines[0].split(","), lines[1].split(",")
point, points = header.index("point"), header.index("SweepPoints")
total = 1000000
for part in (0, 1):
    with open(f"part{part}.csv", "w", newline="") as table:
        table.write(lines[0] + "\r\n")
        for k in range(part, total, 2):
            row[point], row[points] = str(k), str(total)
            table.write(",".join(row) + "\r\n")
PY
echo previous >merged.csv

"$necksim" --merge-results merged.csv part0.csv part1.csv 2>err.txt &
pid=$!
# Once the temporary exists the merge is under way.
wait_for_file "$pid" '.merged.csv.necksim-??????.tmp' ||
  { echo "FAILED: the merge ended before it started writing" >&2; exit 1; }
kill -INT "$pid"
status=0
wait "$pid" || status=$?

failures=0
[ "$status" -eq 130 ] || { echo "FAILED: exit status $status, not 130" >&2; failures=1; }
[ "$(cat merged.csv)" = previous ] || { echo "FAILED: the previous table was replaced" >&2; failures=1; }
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q "^necksim: --merge-results: interrupted; 'merged.csv' is left as it was$" err.txt ||
  { echo "FAILED: standard error: $(cat err.txt)" >&2; failures=1; }
! compgen -G '.merged.csv.necksim-*.tmp' >/dev/null || { echo "FAILED: a temporary left" >&2; failures=1; }
[ "$failures" -eq 0 ] || exit 1
echo "merge interrupt ok: $(cat err.txt)"
