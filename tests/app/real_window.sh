#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the window's tests that need a real X server and window manager: starts Xvfb on a free
# display (1280 x 900) and openbox on it, runs `app_tests TRealWindowTest` on the xcb platform,
# then checks that the window program ends when its idle window is destroyed from outside.
# Exits 77 (CTest's skip) with the reason when no X server can start here.
# Usage: real_window.sh APP_TESTS NECKSIM_WINDOW_PROGRAM
set -uo pipefail
app_tests=$1
window_program=$2

skip() {
  echo "SKIP: $*" >&2
  exit 77
}
for tool in Xvfb openbox wmctrl xdotool; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (see scripts/lib.sh)"
done

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "${work:-}" ] && rm -rf "$work"
}
trap cleanup EXIT
work=$(mktemp -d)

# Starts Xvfb and openbox on it; true once a client reaches the server and the window manager
# manages. Xvfb picks a free display number itself (-displayfd): it takes the first number whose
# lock, socket file and abstract socket it can all claim, and writes the number, with a newline,
# once it listens. A number chosen here from the files in /tmp could be taken by another X server
# between the check and the start, or held through its abstract socket alone. Even so, with many
# X servers starting and stopping on the machine a new server was seen announced and yet not
# reachable (openbox: "Failed to open the display"), so a client's connection is the test.
start_x() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  local number=
  for _ in $(seq 300); do
    if [ "$(wc -l <"$work/display")" -ge 1 ]; then
      number=$(head -n 1 "$work/display" | tr -dc 0-9)
      break
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$number" ] || return 2
  export DISPLAY=:$number
  xdotool getdisplaygeometry >/dev/null 2>&1 || return 1
  # openbox with its default key bindings (Alt+F4 closes); wmctrl -m answers once it manages.
  HOME=$work openbox >"$work/openbox.log" 2>&1 &
  openbox=$!
  pids+=("$openbox")
  for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
stop_x() {
  kill "$openbox" "$xvfb" 2>/dev/null
  wait "$openbox" "$xvfb" 2>/dev/null
  pids=()
}

xvfb= openbox=
started=1
for attempt in 1 2 3; do
  started=0
  start_x || started=$?
  [ "$started" -eq 0 ] && break
  echo "attempt $attempt: the X server or openbox did not start on ${DISPLAY:-no display}:" >&2
  cat "$work/openbox.log" "$work/xvfb.log" 2>/dev/null >&2
  stop_x
  [ "$started" -eq 2 ] && break  # no server at all: not something a retry mends
done
[ "$started" -ne 2 ] || skip "no X server could start (Xvfb: $(tail -n 1 "$work/xvfb.log" 2>/dev/null))"
if [ "$started" -ne 0 ]; then
  echo "no X server with openbox could be started in three attempts" >&2
  exit 1
fi

status=0
QT_QPA_PLATFORM=xcb "$app_tests" TRealWindowTest || status=1

# The program's own process: its idle window destroyed, it must end (not run on without one).
QT_QPA_PLATFORM=xcb "$window_program" >"$work/window.log" 2>&1 &
program=$!
pids+=("$program")
window=
for _ in $(seq 100); do
  window=$(xdotool search --pid "$program" --onlyvisible --name necksim 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "FAIL: the window program showed no window" >&2
  status=1
else
  sleep 0.5  # its first activation done
  xdotool windowclose "$window"
  for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program" 2>/dev/null; then
    echo "FAIL: the window program still runs 10 s after its window was destroyed" >&2
    status=1
  else
    echo "PASS: the window program ended when its window was destroyed"
  fi
fi
exit $status
