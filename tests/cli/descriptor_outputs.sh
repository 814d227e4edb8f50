#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The JSON written to an open descriptor of the program by name (/dev/stdout, /dev/stderr,
# /proc/self/fd/N, /dev/fd/N) when it is a pipe or a socket: the state arrives whole through that
# descriptor, exit 0, nothing else created.
set -euo pipefail
necksim=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run=(--press heterogeneity)
failures=0

# check DESCRIPTION JSON-FILE STATUS: the state in JSON-FILE, complete, and the run's exit status
check() {
  local what=$1 file=$2 status=$3
  if [ "$status" -ne 0 ] || ! jq -e '.format == "necksim-state/1" and (.presses | length) == 1' \
    "$file" >/dev/null 2>&1 || [ -n "$(find . -name '.*.tmp')" ]; then
    echo "FAILED: $what: exit $status: $(head -c 200 "$file")" >&2
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

for target in /dev/stdout /proc/self/fd/1 /dev/fd/1; do
  status=0
  "$necksim" "${run[@]}" --json "$target" 2>err.txt | cat >out.json || status=$?
  check "$target into a pipe" out.json "$status"
done
status=0
{ "$necksim" "${run[@]}" --json /dev/stderr 2>&1 >/dev/null | cat >out.json; } || status=$?
check "/dev/stderr into a pipe" out.json "$status"
status=0
{ "$necksim" "${run[@]}" --json /proc/self/fd/5 5>&1 >/dev/null | cat >out.json; } || status=$?
check "/proc/self/fd/5 into a pipe" out.json "$status"

# A socket cannot be opened again by its /proc name: only its descriptor reaches it.
/usr/bin/python3 - "$necksim" >out.json <<'PY' && status=0 || status=$?
import socket, subprocess, sys
ours, theirs = socket.socketpair()
run = subprocess.run([sys.argv[1], "--press", "heterogeneity", "--json", "/dev/stdout"],
                     stdout=theirs.fileno())
theirs.close()
chunks = []
while chunk := ours.recv(65536):
    chunks.append(chunk)
sys.stdout.buffer.write(b"".join(chunks))
sys.exit(run.returncode)
PY
check "/dev/stdout into a socket" out.json "$status"

# A regular file behind /dev/stdout is still replaced atomically.
status=0
"$necksim" "${run[@]}" --json /dev/stdout >file.json || status=$?
check "/dev/stdout into a file" file.json "$status"

[ "$failures" -eq 0 ] || exit 1
echo "descriptor outputs ok"
