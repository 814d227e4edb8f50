#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# necksim loads no Qt; it runs the window program for the window and for --png, found beside it
# (the build tree) or in the installation's private directory; without one it says so.
set -euo pipefail
necksim=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }

if readelf -d "$necksim" | grep NEEDED | grep -qi qt; then
  fail "necksim links Qt: $(readelf -d "$necksim" | grep NEEDED | grep -i qt)"
fi

# Installed: bin/necksim finds <libdir>/necksim/necksim-window, and --png renders through it.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
window=$(find "$scratch/prefix" -name necksim-window -type f)
case "$window" in
  "$scratch/prefix/lib"*/necksim/necksim-window) ;;
  *) fail "the window program is not in a private directory of lib: '$window'" ;;
esac
mkdir "$scratch/png"
"$scratch/prefix/bin/necksim" --press heterogeneity --png "$scratch/png" ||
  fail "--png failed in the installed layout"
[ -s "$scratch/png/window.png" ] || fail "no window.png in the installed layout"

# A necksim on its own: the batch interface works, the window and --png are refused clearly.
mkdir "$scratch/alone"
cp "$necksim" "$scratch/alone/necksim"
"$scratch/alone/necksim" --help >/dev/null || fail "--help needs the window program"
status=0
message=$("$scratch/alone/necksim" 2>&1) || status=$?
[ "$status" = 2 ] || fail "no window program: exit status $status, expected 2"
case "$message" in
  *"window program necksim-window is not installed"*) ;;
  *) fail "no window program: '$message'" ;;
esac
status=0
message=$("$scratch/alone/necksim" --press curve --png "$scratch/png" 2>&1) || status=$?
[ "$status" = 2 ] || fail "--png without the window program: exit status $status, expected 2"
case "$message" in
  *"not installed"*) ;;
  *) fail "--png without the window program: '$message'" ;;
esac
