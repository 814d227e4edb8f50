#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Output paths that cannot be written are usage errors found before anything runs: exit 2, one
# line on standard error naming the path, no crash, nothing created. Every case also presses a
# command that would end with an error, so a run would show as a second line.
set -euo pipefail
necksim=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

long=$(printf 'n%.0s' {1..300})
ln -s loop loop
touch plain
mkdir existing
mkdir -p csvdir/Chart3.csv
run=(--set 3,7=x --press heterogeneity --press curve --press execute)
failures=0

# check DESCRIPTION NAME EXPECTED-REASON COMMAND...: NAME is the path the line names (a pattern)
check() {
  local what=$1 name=$2 reason=$3
  shift 3
  local before after status=0
  before=$(find . | sort)
  "$@" >out.txt 2>err.txt || status=$?
  after=$(find . -path ./out.txt -prune -o -path ./err.txt -prune -o -print | sort)
  local lines
  lines=$(wc -l <err.txt)
  if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ] || [ -s out.txt ] ||
    ! grep -q "^necksim: cannot write '$name': $reason\$" err.txt || [ "$before" != "$after" ]; then
    echo "FAILED: $what: exit $status, $lines line(s): $(cat err.txt)" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    failures=$((failures + 1))
  else
    echo "ok: $what: $(cat err.txt)"
  fi
  rm -f out.txt err.txt
}

check "JSON name too long" "n*\.json" "File name too long" "$necksim" "${run[@]}" --json "$long.json"
check "CSV directory name too long" "new/n*" "File name too long" "$necksim" "${run[@]}" --csv "new/$long"
check "JSON through a symlink loop" loop "Too many levels of symbolic links" \
  "$necksim" "${run[@]}" --json loop
check "CSV into a symlink loop" loop "Too many levels of symbolic links" "$necksim" "${run[@]}" --csv loop
check "PNG into a symlink loop" loop "Too many levels of symbolic links" "$necksim" "${run[@]}" --png loop
check "JSON in /proc" /proc/necksim.json "No such file or directory" "$necksim" "${run[@]}" --json /proc/necksim.json
check "PNG under /proc, after a new CSV directory" /proc/necksim "No such file or directory" \
  "$necksim" "${run[@]}" --csv newdir --png /proc/necksim
check "empty JSON name" "" "No such file or directory" "$necksim" "${run[@]}" --json ''
check "empty CSV directory" "" "No such file or directory" "$necksim" "${run[@]}" --csv ''
check "a file as the CSV directory" plain "Not a directory" "$necksim" "${run[@]}" --csv plain
check "a file as the JSON's directory" plain/x.json "Not a directory" "$necksim" "${run[@]}" --json plain/x.json
check "a file below a new directory's path" plain/sub/out "Not a directory" \
  "$necksim" "${run[@]}" --csv plain/sub/out
check "a directory as the JSON" existing "Is a directory" "$necksim" "${run[@]}" --json existing
check "a directory as a CSV file" csvdir/Chart3.csv "Is a directory" "$necksim" "${run[@]}" --csv csvdir

# A directory a normal user cannot search. Root searches everything, so the case runs as nobody:
# the binaries are copied where that user may run them.
if [ "$(id -u)" -ne 0 ]; then
  mkdir locked && chmod 000 locked
  check "a parent that cannot be searched" locked/out "Permission denied" \
    "$necksim" "${run[@]}" --csv locked/out
elif command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true; then
  bin=$(mktemp -d)
  trap 'rm -rf "$bin"; chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
  cp "$necksim" "$bin/necksim"
  # --png runs the window program, which necksim finds beside itself.
  window=$(dirname "$necksim")/necksim-window
  [ ! -x "$window" ] || cp "$window" "$bin/necksim-window"
  chmod -R a+rX "$bin"
  chmod 755 "$work"
  mkdir locked && chmod 000 locked
  chmod 777 "$work"  # where the unprivileged run writes its out.txt and err.txt
  for output in --csv --png --json; do
    check "a parent that cannot be searched ($output, as nobody)" locked/out "Permission denied" \
      setpriv --reuid=65534 --regid=65534 --clear-groups "$bin/necksim" "${run[@]}" \
      "$output" locked/out
  done
else
  echo "skipped: the unsearchable-parent case needs a non-root user (setpriv could not switch)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "bad output paths ok"
