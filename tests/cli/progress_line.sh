#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The batch driver's progress line: on a terminal's standard error it updates in place and is
# erased at the end; when standard error is not a terminal nothing is printed there.
set -euo pipefail
necksim=$1
run=(--set 3,7=300000 --set 1,7=100 --set 2,7=1e9 --press heterogeneity --press curve --press execute)

quiet=$("$necksim" "${run[@]}" 2>&1 >/dev/null)
[ -z "$quiet" ] || { echo "printed on a non-terminal: $quiet" >&2; exit 1; }

# `script` gives the program a terminal; its output is what that terminal received.
shown=$(script -qec "$(printf '%q ' "$necksim" "${run[@]}")" /dev/null | od -An -c | tr -s ' \n' ' ')
case "$shown" in
  *'n e c k s i m : e x e c u t e , r e p e a t 1 , c y c l e'*'o f 3 0 0 0 0 0'*) ;;
  *) echo "no progress line: $shown" >&2; exit 1 ;;
esac
case "$shown" in
  *'\r 033 [ K ') ;;
  *) echo "the line was not erased at the end: $shown" >&2; exit 1 ;;
esac
echo "progress line ok"
