#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run builds with as many compilers as NECKSIM_JOBS says, as the README promises, and with
# every processor without it. The script runs from a copy of scripts/ with a stand-in cmake on PATH
# that records its arguments and makes a stand-in program, so nothing real is built or touched.
# Usage: run_script_jobs.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/scripts" "$root/bin"
cp "$source_dir/scripts/run" "$source_dir/scripts/lib.sh" "$root/scripts/"
cat >"$root/bin/cmake" <<'STANDIN'
#!/usr/bin/env bash
echo "$*" >>"$CMAKE_CALLS"
if [ "$1" = --build ]; then
  mkdir -p "$2/src"
  printf '#!/bin/sh\necho "ran the program"\n' >"$2/src/necksim"
  chmod +x "$2/src/necksim"
fi
STANDIN
chmod +x "$root/bin/cmake"
export CMAKE_CALLS="$root/calls"

check() { # check EXPECTED_JOBS [VAR=VALUE]
  local expected=$1
  shift
  : >"$CMAKE_CALLS"
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" PATH="$root/bin:$PATH" bash "$root/scripts/run" \
    >"$root/out" 2>"$root/err"
  if ! grep -qx -- "--build $root/build -j $expected --target necksim" "$CMAKE_CALLS"; then
    echo "FAILED: ${*:-no NECKSIM_JOBS}: expected -j $expected, cmake was called with:" >&2
    cat "$CMAKE_CALLS" "$root/err" >&2
    exit 1
  fi
  grep -qx 'ran the program' "$root/out" || { echo "FAILED: the program did not run" >&2; exit 1; }
}

check 2 NECKSIM_JOBS=2
check 7 NECKSIM_JOBS=7
check "$(nproc)" -u NECKSIM_JOBS
echo "scripts/run honours NECKSIM_JOBS"
