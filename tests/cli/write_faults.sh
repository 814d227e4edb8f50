#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes that fail after the run (a full device, a file-size limit, a full or closed standard
# output): exit 3, one line per failed output naming it and why, the previous files as they were,
# no temporary left behind, and the other outputs still written.
set -euo pipefail
necksim=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

run=(--press heterogeneity --press curve --press execute)
# Over a megabyte of JSON: a run of 30000 cycles.
long=(--set 3,7=30000 --set 1,7=100 --set 2,7=1e9 "${run[@]}")
failures=0

# check DESCRIPTION EXPECTED-LINE-PATTERN COMMAND...: runs COMMAND in a shell (redirections and
# limits included), with the files of a previous run in place.
check() {
  local what=$1 expected=$2 command=$3
  rm -rf out && mkdir out
  echo previous >state.json
  for n in 1 2 3 4; do echo "previous $n" >"out/Chart$n.csv"; done
  local status=0
  bash -c "$command" 2>err.txt || status=$?
  local problems=()
  [ "$status" -eq 3 ] || problems+=("exit $status, not 3")
  grep -qx "$expected" err.txt || problems+=("no line '$expected'")
  [ "$(grep -c '^necksim: cannot write' err.txt)" -eq 1 ] || problems+=("not one failure line")
  [ "$(cat state.json)" = previous ] || problems+=("state.json changed")
  for n in 1 2 3 4; do
    [ -L "out/Chart$n.csv" ] || [ "$(cat "out/Chart$n.csv")" = "previous $n" ] ||
      problems+=("out/Chart$n.csv changed")
  done
  local left
  left=$(find . -name '*.necksim-*.tmp')
  [ -z "$left" ] || problems+=("temporaries left: $left")
  if [ ${#problems[@]} -gt 0 ]; then
    echo "FAILED: $what: ${problems[*]}; standard error: $(cat err.txt)" >&2
    failures=$((failures + 1))
  else
    echo "ok: $what: $(grep '^necksim: cannot' err.txt)"
  fi
}

nfull="No space left on device"
check "/dev/full as the JSON" "necksim: cannot write '/dev/full': $nfull" \
  "'$necksim' ${run[*]} --json /dev/full"
check "/dev/full as a CSV file through a symlink, the other outputs still written" \
  "necksim: cannot write 'out/Chart2.csv': $nfull" \
  "ln -sf /dev/full out/Chart2.csv && exec '$necksim' ${run[*]} --csv out --json new.json"
jq -e '.presses | length == 3' new.json >/dev/null || {
  echo "FAILED: the JSON after the failed CSV output was not written" >&2
  failures=$((failures + 1))
}
check "the JSON on a full standard output" "necksim: cannot write standard output: $nfull" \
  "'$necksim' ${run[*]} --json - >/dev/full"
check "the summary on a full standard output" "necksim: cannot write standard output: $nfull" \
  "'$necksim' ${run[*]} --summary >/dev/full"
check "--help on a full standard output" "necksim: cannot write standard output: $nfull" \
  "'$necksim' --help >/dev/full"
check "--version on a closed standard output" \
  "necksim: cannot write standard output: Bad file descriptor" "'$necksim' --version >&-"
# The limit is in blocks of 1024 bytes; SIGXFSZ ignored, the write fails with EFBIG instead.
check "a file-size limit below the JSON's size" "necksim: cannot write 'state.json': File too large" \
  "trap '' XFSZ; ulimit -f 256; '$necksim' ${long[*]} --json state.json"
# Only Chart2.csv is larger than the limit: the other files stay as they were all the same.
check "a file-size limit below one CSV's size" \
  "necksim: cannot write 'out/Chart2.csv': File too large" \
  "trap '' XFSZ; ulimit -f 300; '$necksim' ${long[*]} --csv out"

# The same runs succeed without the faults, so the failures above are the faults'.
"$necksim" "${long[@]}" --json state.json --csv out
[ "$(stat -c %s state.json)" -gt $((256 * 1024)) ] || { echo "the JSON is too small" >&2; exit 1; }
for name in Chart1 Chart3 Chart4 series stress_strain; do
  [ "$(stat -c %s out/$name.csv)" -lt $((300 * 1024)) ] || { echo "$name.csv too large" >&2; exit 1; }
done
[ "$(stat -c %s out/Chart2.csv)" -gt $((300 * 1024)) ] || { echo "Chart2.csv too small" >&2; exit 1; }

[ "$failures" -eq 0 ] || exit 1
echo "write faults ok"
