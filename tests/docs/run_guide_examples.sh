#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every shell example of the user guides as written, each block in a fresh folder, with the
# freshly built necksim first on PATH, and compares what it prints with the output the guide shows
# after it; then every example of `necksim --help`, each of which must
# succeed and write something (to standard output or a file). The help's examples that read
# run.json find one written by --save-run; those that merge or summarise part-0.csv and part-1.csv
# find the two shards of a small sweep. A guide block whose first line is "# not run by the tests:
# WHY" (a study that takes minutes, a cluster script) is shown, not run. A block of the guides or
# the README that runs the model must show how its runs ended (stop codes, stop texts or an error).
# Usage: run_guide_examples.sh NECKSIM_BINARY GUIDE...
set -euo pipefail
binary=$1
shift
bin_dir=$(mktemp -d)
trap 'rm -rf "$bin_dir"' EXIT
ln -s "$(realpath "$binary")" "$bin_dir/necksim"
# The Python examples run with Debian's interpreter and the built package (NECKSIM_PYTHONPATH);
# a build without the package (the sanitizer build) skips them.
ln -s /usr/bin/python3 "$bin_dir/python3"
# The package's commands, necksim-calibrate and necksim-sensitivity, from the sources (they import
# the built package).
for command in necksim-calibrate necksim-sensitivity; do
  ln -s "$(realpath "$(dirname "$0")/../../python/scripts/$command")" "$bin_dir/$command"
done
export PATH="$bin_dir:$PATH"
if [ -n "${NECKSIM_PYTHONPATH:-}" ]; then
  export PYTHONPATH="$NECKSIM_PYTHONPATH${PYTHONPATH:+:$PYTHONPATH}"
fi
have_python=0
python3 -c 'import necksim' 2>/dev/null && have_python=1
export QT_QPA_PLATFORM=offscreen

# What an example prints is compared with the ```text block that follows it, exactly, except for
# the provenance a state carries (necksim_version, created, command_line) and the version in the
# first line of a summary, which change from build to build and release to release.
normalise() {
  grep -v -E '"(necksim_version|created|command_line)"' | sed -E '1s/^necksim [0-9][^,]*,/necksim VERSION,/' || true
}

# How a run ended: the stop codes, the notice board's stop texts, or an error's exit status.
stop_outcomes='cycle_limit|neck_strain|small_strain|neck_rate|elongation_target|interrupted'
stop_outcomes+='|исполнено зад-е|превышена упр|малая упр|превышена скорость|достигнуто заданное'
stop_outcomes+='|^exit status [1-9]'

blocks=0
for guide in "$@"; do
  # Split the guide into its ```sh blocks and the ```text block after each, one file each.
  split_dir=$(mktemp -d)
  awk -v dir="$split_dir" '
    /^```sh$/   { n++; file = sprintf("%s/%03d.sh", dir, n); inside = 1; wanted = 1; next }
    /^```text$/ { if (wanted) { file = sprintf("%s/%03d.expected", dir, n); inside = 1; wanted = 0 }
                  next }
    /^```/      { if (inside) { inside = 0; printf "" >> file; close(file) } else wanted = 0; next }
    inside      { print > file }
  ' "$guide"
  for block in "$split_dir"/*.sh; do
    if head -n 1 "$block" | grep -q '^# not run by the tests: '; then
      echo "== $(basename "$guide") block $(basename "$block" .sh): not run ($(head -n 1 "$block" | cut -c24-))"
      continue
    fi
    work=$(mktemp -d)
    name="$(basename "$guide") block $(basename "$block" .sh)"
    echo "== $name"
    expected="${block%.sh}.expected"
    if [ ! -f "$expected" ]; then
      echo "FAILED: $name has no \`\`\`text block with its expected output after it" >&2
      exit 1
    fi
    # A block of the user guides, the verification chapter or the README that runs the model shows how its runs ended (a
    # stop code, a stop text, or the error that ended them), so that what it prints is known to
    # say something about the specimen.
    if [[ $(basename "$guide") == @(guide*.md|verification*.md|README.md) ]] &&
      grep -qE 'execute|necksim\.(run|sweep)\(' "$block" && ! grep -qE "$stop_outcomes" "$expected"; then
      echo "FAILED: $name runs the model but its output shows no stop code" >&2
      exit 1
    fi
    if [ "$have_python" -eq 0 ] && grep -q -E '^(python3|necksim-calibrate|necksim-sensitivity) ' "$block"; then
      echo "   skipped: this build has no Python package"
      rm -rf "$work"
      continue
    fi
    if ! (cd "$work" && bash -euo pipefail "$block" >"$work/.out" 2>"$work/.err"); then
      echo "FAILED: $name:" >&2
      cat "$block" "$work/.out" "$work/.err" >&2
      exit 1
    fi
    if ! diff -u <(normalise <"$expected") <(normalise <"$work/.out") >"$work/.diff"; then
      echo "FAILED: $name printed something else than the guide shows:" >&2
      cat "$block" "$work/.diff" >&2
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
  # The examples' inputs: a run file and a saved state (a colleague's, for --replay).
  (cd "$work" && necksim --save-run run.json && necksim --press heterogeneity --json colleague.json &&
    touch -d '2000-01-01' run.json colleague.json .stamp)
  if [[ $example == *--merge-results* || $example == *--statistics* ]]; then
    for i in 0 1; do
      (cd "$work" && necksim --shard $i/2 --sweep 'Heterogeneity=20;46' --press heterogeneity --press curve --press execute \
        --results part-$i.csv 2>/dev/null && touch -d '2000-01-01' part-$i.csv)
    done
  fi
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
