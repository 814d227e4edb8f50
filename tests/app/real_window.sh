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

# A display number nobody uses: no lock file and no socket.
display=
for number in $(seq 90 190); do
  if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ]; then
    Xvfb ":$number" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$number" ] && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$number" ]; then
      pids+=("$xvfb")
      display=:$number
      break
    fi
    wait "$xvfb" 2>/dev/null
  fi
done
[ -n "$display" ] || skip "no X server could start (Xvfb: $(tail -n 1 "$work/xvfb.log" 2>/dev/null))"
export DISPLAY=$display

# openbox with its default key bindings (Alt+F4 closes); wmctrl -m answers once it manages.
HOME=$work openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  wmctrl -m >/dev/null 2>&1 && break
  sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || { cat "$work/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; }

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
