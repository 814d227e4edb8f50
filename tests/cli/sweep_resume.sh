#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A study stopped by SIGKILL, SIGTERM or SIGINT keeps its rows in FILE.partial, FILE itself its
# previous contents (SIGINT: the finished rows and the "incomplete" line, as ever); --resume goes
# on from the partial table and gives the table and sidecar of an uninterrupted run, byte for byte
# but for the sidecar's time and command line. Another study's partial table is refused untouched,
# and so is a second study on a table that one is writing.
set -euo pipefail
necksim=$(realpath "$1")
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
cd "$work"
# 20 points of a few tenths of a second each on two threads.
base=(--set 3,7=150000 --set 1,7=100 --set 2,7=1e9 --press heterogeneity --press curve
      --press execute --jobs 2)
study=("${base[@]}" --sweep 'Heterogeneity=10:86:20')

fail() { echo "$*" >&2; exit 1; }

# The sidecar without the fields a resumed run must change.
sidecar() {
  /usr/bin/python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
for key in ("dc:created", "necksim:command_line"):
    d.pop(key)
print(json.dumps(d, sort_keys=True))' "$1"
}

# Waits until the partial table FILE.partial holds at least N rows (header or not), at most 60 s.
wait_rows() {
  local file=$1 rows=$2 pid=$3
  for _ in $(seq 600); do
    if [ -f "$file.partial" ] && [ "$(grep -c '"point"\|^[0-9]' "$file.partial")" -ge "$rows" ]; then
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "the study ended before $rows rows in $file.partial"
    sleep 0.1
  done
  fail "no $rows rows in $file.partial after 60 s"
}

"$necksim" "${study[@]}" --results whole.csv 2>/dev/null
"$necksim" "${study[@]}" --results whole.jsonl 2>/dev/null

# Each signal, on each format: the first run is stopped after a few rows, the second resumes.
for signal in KILL TERM INT; do
  for format in csv jsonl; do
    file=$signal.$format
    echo "the previous table" > "$file"
    "$necksim" "${study[@]}" --results "$file" 2>"$file.err1" &
    pid=$!
    pids+=("$pid")
    wait_rows "$file" 3 "$pid"
    kill -"$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    [ -f "$file.partial" ] && [ -f "$file.partial.json" ] ||
      fail "$signal: no partial table: $(ls -A)"
    if [ "$signal" = INT ]; then
      [ "$status" -eq 130 ] || fail "$signal: exit status $status"
      tail -n 1 "$file" | grep -q 'incomplete' || fail "$signal: $file has no incomplete line"
      grep -q "with --resume goes on" "$file.err1" || fail "$signal: no hint: $(cat "$file.err1")"
      # FILE is the partial table and the incomplete line.
      [ "$(head -n -1 "$file" | cmp - "$file.partial" && echo same)" = same ] ||
        fail "$signal: $file is not its partial table with the incomplete line"
    else
      [ "$(cat "$file")" = "the previous table" ] || fail "$signal: $file was replaced"
    fi
    [ -z "$(ls -A | grep '\.tmp$')" ] || fail "$signal: a temporary was left: $(ls -A)"
    kept=$(grep -c '"point"\|^[0-9]' "$file.partial" || true)
    [ "$kept" -ge 3 ] || fail "$signal: the partial table lost its rows ($kept)"
    "$necksim" "${study[@]}" --results "$file" --resume 2>"$file.err2" ||
      fail "$signal: the resume failed: $(cat "$file.err2")"
    grep -q "necksim: --resume: [0-9]* of 20 points kept from '$file.partial', 0 failed" \
      "$file.err2" || fail "$signal: no resume notice: $(cat "$file.err2")"
    grep -q "necksim: sweep done: 20 of 20 points, 0 failed" "$file.err2" ||
      fail "$signal: no closing line: $(cat "$file.err2")"
    cmp "$file" "whole.$format" || fail "$signal: the resumed $file is not the whole run's"
    [ "$(sidecar "$file-metadata.json" | sed "s/$signal\.$format/whole.$format/")" = \
      "$(sidecar "whole.$format-metadata.json")" ] || fail "$signal: the sidecars differ"
    [ ! -e "$file.partial" ] && [ ! -e "$file.partial.json" ] ||
      fail "$signal: the partial table stayed after the study was complete"
  done
done

# Another study's partial table (other values, another shard): refused with what differs, exit 2,
# nothing changed.
"$necksim" "${study[@]}" --results other.csv 2>/dev/null &
pid=$!
pids+=("$pid")
wait_rows other.csv 2 "$pid"
kill -KILL "$pid"
wait "$pid" || true
listing() { ls -l --time-style=full-iso | grep -v '^total\|refused.err'; md5sum other.csv*; }
before=$(listing)
for case in "--sweep Heterogeneity=10:86:39|its design differs" \
            "--sweep Heterogeneity=10:86:20 --shard 1/2|its shard is 0/1, this run's 1/2" \
            "--sweep Heterogeneity=10:86:20 --set 1,7=99|its script differs"; do
  options=${case%%|*}
  says=${case#*|}
  status=0
  # shellcheck disable=SC2086
  "$necksim" "${base[@]}" $options --results other.csv --resume 2>refused.err || status=$?
  [ "$status" -eq 2 ] || fail "$options: exit status $status, not 2"
  grep -qF "necksim: 'other.csv.partial' belongs to another study: $says" refused.err ||
    fail "$options: $(cat refused.err)"
  [ "$before" = "$(listing)" ] || fail "$options: something changed"
done

# One study at a time writes a table: the same command again (or with --resume) while the first
# runs is refused, exit 2, naming the process that writes it; the first goes on undisturbed.
"$necksim" "${study[@]}" --results busy.csv 2>busy.err1 &
pid=$!
pids+=("$pid")
wait_rows busy.csv 2 "$pid"
for again in "" --resume; do
  status=0
  # shellcheck disable=SC2086
  "$necksim" "${study[@]}" --results busy.csv $again 2>busy.err2 || status=$?
  [ "$status" -eq 2 ] || fail "busy $again: exit status $status, not 2"
  grep -qxF "necksim: 'busy.csv' is being written by another study (process $pid): wait for it to end, or write to another file" \
    busy.err2 || fail "busy $again: $(cat busy.err2)"
done
wait "$pid" || fail "the first study failed: $(cat busy.err1)"
cmp busy.csv whole.csv || fail "the first study's table is not the whole run's"
[ -z "$(ls -A | grep '^busy\.csv\.partial')" ] || fail "partial files left: $(ls -A)"

# --resume without a partial table starts from the first point, with a notice.
"$necksim" "${study[@]}" --results fresh.csv --resume 2>fresh.err
grep -q "no 'fresh.csv.partial' to go on from; the study starts from its first point" fresh.err ||
  fail "no notice: $(cat fresh.err)"
cmp fresh.csv whole.csv
echo "sweep resume ok"
