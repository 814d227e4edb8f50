#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The guide's Sobol study of eight parameters of the default board run to neck runaway:
# saltelli:N over Heterogeneity, LoadingRate, YoungModulus, ActivationEnergy, Amax, Ampl, Krut and
# SectionCount, N * 10 runs. Prints the command, nproc and the load average before and after, the
# wall and processor time, the processor seconds per run and the stops, then the indices of the
# elongation at runaway and of the peak load with their interval half-widths. Fails when a run is
# missing. The target for N = 1024 (10,240 runs): under 60 s wall on 15 idle processors.
# Usage: bench/sensitivity_study.sh NECKSIM_BINARY [N] (default 1024); necksim-sensitivity and
# the necksim package must be on PATH and PYTHONPATH (the build's python/ folder).
set -euo pipefail
necksim=$1
n=${2:-1024}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command=("$necksim" --set CycleLimit=300000 --set ElongationTarget=100 --design "saltelli:$n"
  --vary 'Heterogeneity=uniform(20,80)' --vary 'LoadingRate=loguniform(0.5,2)'
  --vary 'YoungModulus=uniform(8000,12000)' --vary 'ActivationEnergy=uniform(30,50)'
  --vary 'Amax=loguniform(1000,9000)' --vary 'Ampl=uniform(0.2,0.6)'
  --vary 'Krut=loguniform(0.005,0.02)' --vary 'SectionCount=uniform(30,60)'
  --press heterogeneity --press curve --press execute --results "$work/study.csv")
echo "command: ${command[*]}"
echo "nproc: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/time -f '%e %U %S' -o "$work/time.txt" "${command[@]}" 2>/dev/null
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
rows=$(($(wc -l <"$work/study.csv") - 1))
read -r wall user system <"$work/time.txt"
echo "$rows runs in $wall s wall, $user s user + $system s system CPU," \
  "$(awk -v u="$user" -v s="$system" -v r="$rows" 'BEGIN { printf "%.4f", (u + s) / r }') CPU s a run"
for analysis in "Elongation --limits neck_rate" "PeakLoad_kG --limits limit_value"; do
  # shellcheck disable=SC2086
  necksim-sensitivity "$work/study.csv" --method sobol --quantity $analysis --out "$work/out"
  awk -F, 'NR > 1 { printf "  %-16s S1 ±%.3f  ST ±%.3f\n", $1, ($4 - $3) / 2, ($7 - $6) / 2 }' \
    "$work/out/sensitivity.csv"
done
[ "$rows" -eq $((n * 10)) ]
