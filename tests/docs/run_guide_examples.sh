#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every shell example of the user guides as written, each block in a fresh folder, with the
# freshly built necksim first on PATH; then every example of `necksim --help`, each of which must
# succeed and write something (to standard output or a file). The help's examples that read
# run.json find one written by --save-run. Usage: run_guide_examples.sh NECKSIM_BINARY GUIDE...
set -euo pipefail
binary=$1
shift
bin_dir=$(mktemp -d)
trap 'rm -rf "$bin_dir"' EXIT
ln -s "$(realpath "$binary")" "$bin_dir/necksim"
export PATH="$bin_dir:$PATH"
export QT_QPA_PLATFORM=offscreen

blocks=0
for guide in "$@"; do
  # Split the guide into its ```sh blocks, one file each.
  split_dir=$(mktemp -d)
  awk -v dir="$split_dir" '
    /^```sh$/ { n++; file = sprintf("%s/%03d.sh", dir, n); inside = 1; next }
    /^```$/   { inside = 0; next }
    inside    { print > file }
  ' "$guide"
  for block in "$split_dir"/*.sh; do
    work=$(mktemp -d)
    echo "== $(basename "$guide") block $(basename "$block" .sh)"
    if ! (cd "$work" && bash -euo pipefail "$block" >"$work/.out" 2>&1); then
      echo "FAILED: $guide, block $(basename "$block" .sh):" >&2
      cat "$block" >&2
      cat "$work/.out" >&2
      exit 1
    fi
    blocks=$((blocks + 1))
    rm -rf "$work"
  done
  rm -rf "$split_dir"
done
echo "$blocks guide examples ran"
[ "$blocks" -gt 0 ]

examples=0
while IFS= read -r example; do
  work=$(mktemp -d)
  echo "== --help: $example"
  (cd "$work" && necksim --save-run run.json && touch -d '2000-01-01' run.json .stamp)
  status=0
  (cd "$work" && bash -euo pipefail -c "$example" >"$work/.out" 2>"$work/.err") || status=$?
  written=$(cd "$work" && find . -newer .stamp ! -name .out ! -name .err ! -name . | head -n 1)
  if [ "$status" -ne 0 ] || { [ ! -s "$work/.out" ] && [ -z "$written" ]; }; then
    echo "FAILED: --help example (exit $status, wrote ${written:-nothing}): $example" >&2
    cat "$work/.err" >&2
    exit 1
  fi
  examples=$((examples + 1))
  rm -rf "$work"
done < <(necksim --help | sed -n 's/^ \{20,\}\(necksim .*\)$/\1/p')
echo "$examples --help examples ran"
[ "$examples" -gt 0 ]
