#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A sweep and SIGINT: the first stops after the running points, the second interrupts them; the
# table keeps the finished rows in grid order and ends "# incomplete: k of n"; exit status 130.
# On a terminal the sweep shows a progress line (points done of total, failed, rate, time left).
source "$(dirname "$0")/signal_support.sh" "$1"
# About a second a point.
script=(--set 1,7=100 --set 2,7=1e9 --press heterogeneity --press curve --press execute
        --sweep 'Heterogeneity=0:99:100' --jobs 2)
long=(--set 3,7=300000 "${script[@]}")

check_table() {  # FILE: rows 0..k-1 in order, then the incomplete line with k of 100
  local file=$1 last k
  last=$(tail -n 1 "$file" | tr -d '\r')
  case "$last" in
    '# incomplete: '*' of 100') ;;
    '{"incomplete": true, "done": '*', "total": 100}') ;;
    *) echo "no incomplete line in $file: $last" >&2; exit 1 ;;
  esac
  k=$(echo "$last" | grep -o '[0-9][0-9]*' | head -1)
  [ "$k" -lt 100 ] || { echo "not stopped early: $last" >&2; exit 1; }
  if [[ $file == *.csv ]]; then
    points=$(sed -n '2,$p' "$file" | grep -v '^#' | cut -d, -f1 | tr '\n' ' ' || true)
  else
    points=$(grep -o '^{"point":[0-9]*' "$file" | cut -d: -f2 | tr '\n' ' ' || true)
  fi
  expected=$(seq -s ' ' 0 $((k - 1)))
  [ "${points% }" = "$expected" ] || { echo "rows '$points' are not 0..$((k - 1))" >&2; exit 1; }
}

# One SIGINT, once the first point is done: the two running points finish.
"$necksim" "${long[@]}" --results one.csv --point-dir one.points --point-outputs csv 2>one.err &
pid=$!
wait_for_file "$pid" one.points/point-0000000
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 130 ] || { echo "exit status $status after SIGINT, not 130" >&2; exit 1; }
check_table one.csv
grep -q 'necksim: sweep interrupted: [0-9]* of 100 points, 0 failed' one.err ||
  { echo "no closing line: $(cat one.err)" >&2; exit 1; }
[ -z "$(ls -A | grep -v '^one\.')" ] || { echo "left behind: $(ls -A)" >&2; exit 1; }

# Two SIGINTs, a third of a second of processor time into the first two points (1.5 million
# cycles, seconds each): they end at their cycle and are not in the table, which holds no row.
# Had the second SIGINT not interrupted them, they would have finished and been written.
longer=(--set 3,7=3000000 "${script[@]}")
"$necksim" "${longer[@]}" --results two.jsonl 2>/dev/null &
pid=$!
wait_for_processor_time "$pid" 0.3
kill -INT "$pid"
wait_for_delivery "$pid" INT
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 130 ] || { echo "exit status $status after two SIGINTs" >&2; exit 1; }
check_table two.jsonl
[ "$(cat two.jsonl)" = '{"incomplete": true, "done": 0, "total": 100}' ] ||
  { echo "the running points were not interrupted: $(cat two.jsonl)" >&2; exit 1; }

# The progress line on a terminal, erased at the end; none off a terminal.
quick=(--set 3,7=20000 --set 1,7=100 --set 2,7=1e9 --press heterogeneity --press curve
       --press execute --sweep 'Heterogeneity=0:39:40' --jobs 2)
shown=$(script -qec "$(printf '%q ' "$necksim" "${quick[@]}" --results p.csv)" /dev/null |
        od -An -c | tr -s ' \n' ' ')
case "$shown" in
  *'n e c k s i m : s w e e p , '*' o f 4 0 p o i n t s , 0 f a i l e d , '*' p o i n t s / s , '*' l e f t'*) ;;
  *) echo "no progress line: $shown" >&2; exit 1 ;;
esac
case "$shown" in
  *'\r 033 [ K n e c k s i m : s w e e p d o n e : 4 0 o f 4 0'*) ;;
  *) echo "the line was not erased before the closing line: $shown" >&2; exit 1 ;;
esac
quiet=$("$necksim" "${quick[@]}" --results q.csv 2>&1 >/dev/null)
[ "$quiet" = "necksim: sweep done: 40 of 40 points, 0 failed" ] ||
  { echo "off a terminal: $quiet" >&2; exit 1; }
echo "sweep interrupt and progress ok"
