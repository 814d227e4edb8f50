#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages from this build directory (cpack only: it installs what is built, it
# builds nothing) into a scratch directory and requires lintian to report no error and no warning
# on any of them. Also checks what lintian does not: the desktop entry, that compressed files
# carry no name or time stamp (gzip -n), and that the program is stripped with its symbols in the
# -dbgsym package. Usage: lintian.sh BUILD_DIR
set -euo pipefail
build=$1
necksim_source=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  echo "FAILED: cpack" >&2
  exit 1
fi
shopt -s nullglob
packages=("$out"/*.deb "$out"/*.ddeb)
[ ${#packages[@]} -ge 2 ] || { echo "FAILED: expected a package and its -dbgsym, got: ${packages[*]}" >&2; exit 1; }

failed=0
# lintian warns on standard error that it runs as root; that line is no finding.
report=$(lintian --display-info "${packages[@]}" 2>&1 | grep -v '^running with root privileges' || true)
echo "lintian ${packages[*]##*/}:"
echo "${report:-(nothing reported)}"
if grep -q '^[EW]: ' <<<"$report"; then
  echo "FAILED: lintian reports errors or warnings" >&2
  failed=1
fi

for package in "${packages[@]}"; do
  name=$(dpkg-deb -f "$package" Package)
  tree="$out/tree-$name"
  dpkg-deb -x "$package" "$tree"
  while IFS= read -r -d '' gz; do
    # Bytes 4-7 of a gzip header are the time stamp; flag 0x08 (byte 3) says a name follows.
    header=$(od -An -tx1 -N8 "$gz" | tr -d ' \n')
    if [ "${header:6:2}" != "00" ] || [ "${header:8:8}" != "00000000" ]; then
      echo "FAILED: $name: ${gz#"$tree"} was not compressed with gzip -n (header $header)" >&2
      failed=1
    fi
  done < <(find "$tree" -name '*.gz' -print0)
  for doc in copyright changelog.gz; do
    [ -e "$tree/usr/share/doc/$name/$doc" ] || [ -L "$tree/usr/share/doc/$name" ] || {
      echo "FAILED: $name has no /usr/share/doc/$name/$doc" >&2
      failed=1
    }
  done
done

main="$out/tree-necksim"
if ! file "$main/usr/bin/necksim" | grep -q ', stripped'; then
  echo "FAILED: usr/bin/necksim is not stripped: $(file -b "$main/usr/bin/necksim")" >&2
  failed=1
fi
[ -n "$(find "$out/tree-necksim-dbgsym/usr/lib/debug/.build-id" -name '*.debug' 2>/dev/null)" ] || {
  echo "FAILED: necksim-dbgsym holds no debug file" >&2
  failed=1
}
[ -e "$main/usr/share/man/man1/necksim.1.gz" ] || { echo "FAILED: no man page" >&2; failed=1; }
# The guide points to the schemas and the example scripts in the installed documentation.
for schema in necksim-state-1 necksim-run-1 necksim-results-1 necksim-results-metadata-1; do
  [ -e "$main/usr/share/doc/necksim/schema/$schema.schema.json" ] ||
    { echo "FAILED: necksim has no /usr/share/doc/necksim/schema/$schema.schema.json" >&2; failed=1; }
done
python="$out/tree-python3-necksim"
if [ -d "$python" ]; then
  for example in "$necksim_source"/docs/examples/*.py; do
    [ -e "$python/usr/share/doc/python3-necksim/examples/${example##*/}" ] ||
      { echo "FAILED: python3-necksim has no examples/${example##*/}" >&2; failed=1; }
  done
fi
if ! desktop-file-validate "$main/usr/share/applications/necksim.desktop"; then
  echo "FAILED: desktop entry" >&2
  failed=1
fi
exit "$failed"
