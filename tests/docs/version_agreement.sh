#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The version is set once, in CMake's project(); everything that names it must agree.
# Usage: version_agreement.sh CMAKE_VERSION NECKSIM_BINARY SOURCE_DIR BUILT_MAN_PAGE
set -euo pipefail
version=$1 binary=$2 source=$3 man=$4
failed=0
check() { # check WHAT FOUND
  if [ "$2" = "$version" ]; then
    echo "ok: $1 says $2"
  else
    echo "MISMATCH: $1 says '${2}', CMake says '$version'" >&2
    failed=1
  fi
}

check "CITATION.cff" "$(sed -n 's/^version: *"\{0,1\}\([^"]*\)"\{0,1\} *$/\1/p' "$source/CITATION.cff")"
check "CITATION.cff preferred-citation" \
  "$(sed -n '/^preferred-citation:/,/^[^ ]/s/^  version: *"\{0,1\}\([^"]*\)"\{0,1\} *$/\1/p' "$source/CITATION.cff")"
check "data/debian/changelog" "$(sed -n '1s/^necksim (\([^)]*\)).*/\1/p' "$source/data/debian/changelog")"
# The changes not yet released stand under "Unreleased" above the newest release.
check "CHANGELOG.md (newest release)" \
  "$(sed -n 's/^## \[\([^]]*\)\].*/\1/p' "$source/CHANGELOG.md" | grep -vx Unreleased | head -n 1)"
check "necksim --version" "$("$binary" --version | sed -n '1s/^necksim //p')"
check "the manual page" "$(sed -n '1s/^\.TH NECKSIM 1 "[^"]*" "necksim \([^"]*\)".*/\1/p' "$man")"

# The citation's release date is the changelog's date of the same version.
log_date=$(sed -n "s/^## \[$version\] - \([0-9-]*\).*/\1/p" "$source/CHANGELOG.md")
for indent in "" "  "; do
  cff_date=$(sed -n "s/^${indent}date-released: *\"\\{0,1\\}\([0-9-]*\)\"\\{0,1\\} *\$/\\1/p" "$source/CITATION.cff")
  if [ -z "$cff_date" ] || [ "$cff_date" != "$log_date" ]; then
    echo "MISMATCH: CITATION.cff date-released${indent:+ (preferred-citation)} '$cff_date', CHANGELOG.md '$log_date'" >&2
    failed=1
  fi
done
exit "$failed"
