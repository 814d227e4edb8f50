# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that signal a running necksim: their common start (strict mode, job control
# so that a background job gets SIGINT as a foreground program would, the binary as $necksim, a
# scratch folder as the working directory, removed at the end) and the waits for the events a
# signal must follow. Each wait is for something the program did, never for a fixed time, so that
# a loaded machine only makes the tests slower; the bound of every wait only keeps a broken build
# from hanging the test.
# Usage: source signal_support.sh NECKSIM_BINARY
set -euo pipefail
set -m
necksim=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# poll PID WHAT CONDITION...: runs CONDITION every 10 ms until it succeeds. Fails, saying what did
# not happen, when PID ends first or after five minutes.
poll() {
  local pid=$1 what=$2 polls=0
  shift 2
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || { echo "process $pid ended before $what" >&2; return 1; }
    polls=$((polls + 1))
    [ "$polls" -lt 30000 ] || { echo "process $pid: no $what in five minutes" >&2; return 1; }
    sleep 0.01
  done
}

# wait_for_file PID GLOB: until a file matching GLOB exists.
wait_for_file() {
  poll "$1" "$2 appeared" signal_support_exists "$2"
}
signal_support_exists() {
  compgen -G "$1" >/dev/null
}

# wait_for_processor_time PID SECONDS: until PID has used SECONDS of processor time (user and
# system, all its threads): how far its own work has come, whatever else the machine runs.
wait_for_processor_time() {
  local ticks
  ticks=$(awk -v seconds="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN { print int(seconds * hz) }')
  poll "$1" "it used $2 s of processor time" signal_support_used "$1" "$ticks"
}
signal_support_used() {
  local used
  # utime and stime are the 12th and 13th fields after the command name's closing parenthesis.
  used=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }') || return 1
  [ -n "$used" ] && [ "$used" -ge "$2" ]
}

# wait_for_delivery PID SIGNAL: until no SIGNAL (a name: INT) is pending for PID any more, that is
# until its handler has taken it; a second one sent before would merge with it.
wait_for_delivery() {
  poll "$1" "SIG$2 was delivered" signal_support_not_pending "$1" $((1 << ($(kill -l "$2") - 1)))
}
signal_support_not_pending() {
  local mask
  # A process that has ended has nothing pending.
  for mask in $(awk '/^(SigPnd|ShdPnd):/ { print $2 }' "/proc/$1/status" 2>/dev/null); do
    (( (0x$mask & $2) == 0 )) || return 1
  done
}
