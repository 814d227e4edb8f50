#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Signals during a long batch run. While the JSON is being written: SIGKILL leaves the previous
# file intact (a recognisable temporary may stay); SIGTERM and SIGINT leave it intact and remove
# the temporary, SIGINT with exit 130 and a line for the file it did not write. During the run:
# SIGINT stops the press at the end of its cycle and the outputs of what ran are written (exit
# 130); SIGTERM ends the program with nothing written.
source "$(dirname "$0")/signal_support.sh" "$1"

# About three seconds of run, then half a second of writing 56 MB of JSON, on a desktop machine;
# the signals during the run come after half a second of its processor time.
long=(--set 3,7=2000000 --set 1,7=100 --set 2,7=1e9
  --press heterogeneity --press curve --press execute --json state.json)
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# signal_while_writing SIGNAL EXPECTED-STATUS TEMPORARY-MAY-STAY
signal_while_writing() {
  local signal=$1 expected=$2 may_stay=$3
  echo previous >state.json
  rm -f .state.json.necksim-*.tmp
  "$necksim" "${long[@]}" 2>err.txt &
  local pid=$!
  if ! wait_for_file "$pid" '.state.json.necksim-??????.tmp'; then
    kill -KILL "$pid" 2>/dev/null || true
    fail "$signal: no temporary while it ran: $(cat err.txt)"
    return
  fi
  kill "-$signal" "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq "$expected" ] || fail "$signal while writing: exit $status, not $expected"
  [ "$(cat state.json)" = previous ] || fail "$signal while writing: the previous file changed"
  if [ "$may_stay" = no ] && compgen -G '.state.json.necksim-*.tmp' >/dev/null; then
    fail "$signal while writing: a temporary was left: $(ls -a)"
  fi
  echo "ok: $signal while writing: exit $status; $(ls -A | tr '\n' ' ')"
}

signal_while_writing KILL 137 yes
signal_while_writing TERM 143 no
signal_while_writing INT 130 no
grep -qx "necksim: cannot write 'state.json': Interrupted system call" err.txt ||
  fail "SIGINT while writing: no line for the file: $(cat err.txt)"

# signal_during_run SIGNAL EXPECTED-STATUS: the signal half a second of processor time into the
# run, over a previous state.json; leaves the exit status in $status
signal_during_run() {
  local signal=$1 expected=$2
  echo previous >state.json
  "$necksim" "${long[@]}" 2>err.txt &
  local pid=$!
  wait_for_processor_time "$pid" 0.5 || fail "SIG$signal during the run: $(cat err.txt)"
  kill "-$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq "$expected" ] || fail "SIG$signal during the run: exit $status, not $expected"
}

# SIGINT during the run: the press stops with the interruption as its stop text, and the state of
# what ran is written.
signal_during_run INT 130
interrupted="Расчёт прерван пользователем"
jq -e --arg text "$interrupted" '.presses[2].run.repeats[-1].StopMessage == $text' state.json \
  >/dev/null || fail "SIGINT during the run: the state of the stopped run was not written"
compgen -G '.state.json.necksim-*.tmp' >/dev/null && fail "SIGINT during the run: a temporary left"
echo "ok: SIGINT during the run: exit $status"

# Its replay ends the press at the very cycle SIGINT ended it, with nothing to interrupt it now.
jq -e '.actions[-1].interrupt.cycle > 0' state.json >/dev/null ||
  fail "SIGINT during the run: the press recorded no interrupt: $(jq -c '.actions[-1]' state.json)"
status=0
"$necksim" --replay state.json --json replayed.json 2>err.txt || status=$?
[ "$status" -eq 0 ] || fail "replay of the interrupted run: exit $status: $(cat err.txt)"
provenance='del(.necksim_version, .created, .command_line)'
cmp -s <(jq -c "$provenance" state.json) <(jq -c "$provenance" replayed.json) ||
  fail "replay of the interrupted run: the state differs from the saved one"
echo "ok: the interrupted run replayed to the same state"

# SIGTERM during the run: nothing is written.
signal_during_run TERM 143
[ "$(cat state.json)" = previous ] || fail "SIGTERM during the run: the previous file changed"
echo "ok: SIGTERM during the run: exit $status"

[ "$failures" -eq 0 ] || exit 1
echo "interrupted runs ok"
