#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of a 10^4-point sweep of default runs (the goal: under 50 MB), measured with
# /usr/bin/time -v; prints the maximum resident set size and fails above the goal.
# Usage: bench/sweep_memory.sh NECKSIM_BINARY [JOBS] (default: every processor it may use)
source "$(dirname "$0")/memory_support.sh" "$@"
timed_run "$necksim" "${jobs[@]}" --sweep 'Heterogeneity=0:99:100' --sweep 'SectionCount=10:109:100' \
  --press heterogeneity --press curve --press execute --results "$work/table.csv"
rows=$(($(wc -l <"$work/table.csv") - 1))
echo "10^4-point sweep, ${jobs[*]:-every processor}: $rows rows in $elapsed, peak memory $((peak_kb / 1024)) MB ($peak_kb kB)"
[ "$rows" -eq 10000 ] && [ "$peak_kb" -lt $((50 * 1024)) ]
