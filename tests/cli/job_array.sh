#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A job array on one machine: the K shards of a study run as separate processes (xargs -P), one is
# killed by SIGKILL once its partial table holds rows, run again with --resume, and the merge of
# the shards' tables equals the table of the whole study run at once, byte for byte.
set -euo pipefail
necksim=$(realpath "$1")
work=$(mktemp -d)
trap 'kill -9 $(cat "$work"/pid-* 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*" >&2; exit 1; }
K=3
victim=1
study=(--set 3,7=150000 --set 1,7=100 --set 2,7=1e9 --press heterogeneity --press curve
       --press execute --sweep 'Heterogeneity=10:105:20' --sweep 'LoadingRate=0.5;1.1')

"$necksim" "${study[@]}" --results whole.csv 2>/dev/null

# Each task as a Slurm array task would run it, its process id written for the kill; the task's
# status is the program's (137 after SIGKILL), so that xargs waits for the other tasks.
{
  printf '%q' "$necksim"
  printf ' %q' "${study[@]}"
  echo ' --jobs 1 --shard "$1/'"$K"'" --results "part-$1.csv" 2>"part-$1.err" &'
  echo 'echo $! > "pid-$1"'
  echo 'wait $!'
} > task.sh
seq 0 $((K - 1)) | xargs -P "$K" -I{} bash task.sh {} &
array=$!

# The victim's partial table holds two rows: it is killed there (at most 60 s).
for _ in $(seq 600); do
  if [ -f "part-$victim.csv.partial" ] &&
     [ "$(grep -c '^[0-9]' "part-$victim.csv.partial" || true)" -ge 2 ]; then
    break
  fi
  kill -0 "$array" 2>/dev/null || fail "the array ended before shard $victim had two rows"
  sleep 0.1
done
[ -f "pid-$victim" ] || fail "shard $victim never started"
kill -KILL "$(cat "pid-$victim")"
status=0
wait "$array" || status=$?
# xargs: 123 when a task ended with a status from 1 to 125, none of them 255.
[ "$status" -eq 123 ] || fail "xargs ended with $status, not 123 (the kill came too late?)"
[ ! -e "part-$victim.csv" ] || fail "the killed shard published its table"
[ -f "part-$victim.csv.partial" ] || fail "the killed shard left no partial table"
for i in $(seq 0 $((K - 1))); do
  [ "$i" -eq "$victim" ] || [ -f "part-$i.csv" ] || fail "shard $i wrote no table: $(cat part-$i.err)"
done

# The same task again, with --resume; then the merge.
"$necksim" "${study[@]}" --jobs 1 --shard "$victim/$K" --results "part-$victim.csv" --resume \
  2>resume.err || fail "the resume failed: $(cat resume.err)"
grep -q "necksim: --resume: [1-9][0-9]* of 13 points kept" resume.err ||
  fail "nothing kept: $(cat resume.err)"
"$necksim" --merge-results merged.csv part-*.csv 2>merge.err || fail "merge: $(cat merge.err)"
cmp merged.csv whole.csv || fail "the merged table is not the whole study's"
[ -z "$(ls -A | grep partial)" ] || fail "partial tables left behind: $(ls -A)"
echo "job array ok"
