#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A 1,000-point Latin hypercube of three parameters with 5 specimens each: 5,000 runs of the
# default board to neck runaway, streamed into one table. Prints the command, wall and processor
# time, the peak resident memory (/usr/bin/time -v), nproc and the load average before and after,
# and fails when a run is missing or the memory is at 50 MB or more.
# Usage: bench/design_memory.sh NECKSIM_BINARY [JOBS] (default: every processor it may use)
source "$(dirname "$0")/memory_support.sh" "$@"
command=("$necksim" "${jobs[@]}" --set CycleLimit=300000 --set ElongationTarget=100
  --design lhs:1000 --seed 1 --vary 'Heterogeneity=uniform(10,80)'
  --vary 'LoadingRate=loguniform(0.3,3)' --vary 'BaseTemperature=normal(300,10,280,320)'
  --replicates 5 --press heterogeneity --press curve --press execute --results "$work/lhs.csv")
echo "command: ${command[*]}"
echo "nproc: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
timed_run "${command[@]}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
rows=$(($(wc -l <"$work/lhs.csv") - 1))
stops=$(awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "StopCode") at = i; next }
  { n[$at]++ } END { for (c in n) printf "%s %d, ", c, n[c] }' "$work/lhs.csv")
echo "$rows rows (${stops%, }) in $elapsed wall, ${user} s user + ${system} s system CPU, peak memory $((peak_kb / 1024)) MB ($peak_kb kB)"
[ "$rows" -eq 5000 ] && [ "$peak_kb" -lt $((50 * 1024)) ]
