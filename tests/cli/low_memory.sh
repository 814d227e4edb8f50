#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Memory that runs out (ulimit -v): one clear line naming it, an exit status of the documented
# set, the outputs of what completed written or the previous files intact, no temporary left.
# Not for the sanitizer build, whose shadow memory cannot live under a small address-space limit.
set -euo pipefail
necksim=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# limited KIB COMMAND...: runs COMMAND under an address-space limit of KIB KiB, with the usual
# 8 MiB stack (a thread's stack is as large: unlimited, the C library would take 2 MiB)
limited() {
  local kib=$1
  shift
  (ulimit -s 8192 && ulimit -v "$kib" && exec "$@")
}

# check DESCRIPTION STATUS EXPECTED-STATUS LINE-PATTERN: the exit status, one line on standard
# error matching the pattern (grep -E), no temporary left
check() {
  local what=$1 status=$2 expected=$3 pattern=$4
  if [ "$status" -ne "$expected" ] || [ "$(wc -l <err.txt)" -ne 1 ] ||
    ! grep -qE "$pattern" err.txt || [ -n "$(find . -name '.*.tmp')" ]; then
    echo "FAILED: $what: exit $status (expected $expected): $(head -c 300 err.txt)" >&2
    find . -name '.*.tmp' >&2
    failures=$((failures + 1))
    return 1
  fi
  echo "ok: $what: $(cat err.txt)"
}

# A run of very many cycles: the press ends with the error, the state of what it computed is
# written.
status=0
limited 40000 "$necksim" --set CycleLimit=100000000 --set NeckRateLimit=40 \
  --set ElongationTarget=1000 --press heterogeneity --press curve --press execute \
  --json long.json 2>err.txt || status=$?
if check "a run of 10^8 cycles" "$status" 1 '^necksim: execute: out of memory at action 6 of 6; the rest is not run, the outputs hold what completed$'; then
  head -c 100000 long.json | grep -q '"error":"Out of memory."' ||
    { echo "FAILED: a run of 10^8 cycles: its press record has no error" >&2; failures=$((failures + 1)); }
fi
rm -f long.json

# A replay of very many presses: those that fitted are written, the rest not run.
"$necksim" --press heterogeneity --json short.json
/usr/bin/python3 - <<'PY'
import json
state = json.load(open("short.json"))
press = {"op": "press", "command": "heterogeneity", "interrupt": None}
state["actions"] = [a for a in state["actions"] if a["op"] != "press"] + [press] * 200000
json.dump(state, open("many.json", "w"))
PY
status=0
limited 150000 "$necksim" --replay many.json --json replayed.json 2>err.txt || status=$?
if check "a replay of 200000 presses" "$status" 1 \
  '^necksim: (heterogeneity: )?out of memory at action [0-9]+ of 200[0-9]{3}; the rest is not run, the outputs hold what completed$'; then
  /usr/bin/python3 -c '
import json, sys
state = json.load(open("replayed.json"))
presses = [a for a in state["actions"] if a["op"] == "press"]
sys.exit(not (0 < len(state["presses"]) == len(presses) < 200000
              and state["presses"][-1]["error"] == "Out of memory."))' ||
    { echo "FAILED: a replay of 200000 presses: the state written is not that of what ran" >&2; failures=$((failures + 1)); }
fi
rm -f replayed.json

# A state too large to read: a usage error naming the file; the previous output stays.
echo previous >kept.json
status=0
limited 60000 "$necksim" --replay many.json --json kept.json 2>err.txt || status=$?
check "reading a state too large for the memory" "$status" 2 \
  "^necksim: 'many.json': out of memory reading it \([0-9]+ bytes\)\$" || true
[ "$(cat kept.json)" = previous ] ||
  { echo "FAILED: the previous output was replaced" >&2; failures=$((failures + 1)); }

# A sweep that cannot start all its threads (each takes its stack of address space) runs on
# those that started and writes the whole table. How many threads start, and so how many points
# run at once, depends on how the threads meet on the machine (the C library adds an arena of
# address space for threads that contend); a point that still runs out of memory in a press is a
# failed row of the whole table, its Error column saying so, and the exit status 1 says a point
# failed. One that runs out of memory outside its presses stops the sweep there (exit 1, the
# point named): the partial table keeps the rows before it, and a resume with room finishes it.
sweep=(--set CycleLimit=5 --press heterogeneity --press curve --press execute
  --sweep Heterogeneity=0:60:61 --results sweep.csv)
status=0
limited 200000 "$necksim" "${sweep[@]}" --jobs 64 2>err.txt || status=$?
only_memory_failed() {
  /usr/bin/python3 -c '
import csv, sys
errors = {row["Error"] for row in csv.DictReader(open("sweep.csv", newline=""))}
sys.exit(not errors <= {"", "Out of memory."})'
}
if [ "$status" -eq 1 ] && grep -qE '^necksim: point [0-9]+: out of memory$' err.txt &&
  grep -qE '^necksim: sweep stopped: [0-9]+ of 61 points' err.txt && [ -s sweep.csv.partial ]; then
  echo "note: $(grep -E '^necksim: point' err.txt); resuming"
  status=0
  "$necksim" "${sweep[@]}" --jobs 2 --resume 2>resume.txt || status=$?
  [ ! -e sweep.csv.partial ] || status=9
fi
if { [ "$status" -ne 0 ] && { [ "$status" -ne 1 ] || ! only_memory_failed; }; } || ! grep -qE '^necksim: [0-9]+ of 61 threads started \(.*\); the sweep runs on [0-9]+, leaving memory for their points$' err.txt ||
  [ "$(wc -l <sweep.csv)" -ne 62 ] || [ -n "$(find . -name '.*.tmp')" ]; then
  echo "FAILED: a sweep short of threads: exit $status: $(head -c 300 err.txt)" >&2
  failures=$((failures + 1))
else
  echo "ok: a sweep short of threads: $(head -1 err.txt)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "low memory ok"
