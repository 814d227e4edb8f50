# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the memory benchmarks: their arguments, NECKSIM_BINARY [JOBS] (default: every
# processor it may use), as $necksim and the --jobs option in ${jobs[@]}; a scratch folder $work,
# removed at the end; and timed_run, which runs a command under /usr/bin/time -v.
# Usage: source memory_support.sh NECKSIM_BINARY [JOBS]
set -euo pipefail
necksim=$1
jobs=()
[ -n "${2:-}" ] && jobs=(--jobs "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# timed_run COMMAND...: runs it, its standard error kept in $work/time.txt with the measurements
# (a failure shows in what it wrote, which the caller checks), and sets elapsed (h:mm:ss or m:ss
# of wall time), user and system (seconds of processor time) and peak_kb (the peak resident
# memory, kB).
timed_run() {
  /usr/bin/time -v "$@" 2>"$work/time.txt" || true
  peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  user=$(sed -n 's/.*User time (seconds): //p' "$work/time.txt")
  system=$(sed -n 's/.*System time (seconds): //p' "$work/time.txt")
}
