#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page against `necksim --help`: every option --help lists appears in the SYNOPSIS and
# has an item of its own in OPTIONS, every OPTIONS item is an option --help lists, the sections a
# reader looks for are there, groff formats the page without a warning, and every example runs.
# Usage: man_page.sh NECKSIM_BINARY BUILT_MAN_PAGE
set -euo pipefail
binary=$1 page=$2
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

help_options=$("$binary" --help | grep -oE '^  --[a-z][a-z-]*' | sed 's/^ *//' | sort -u)
[ -n "$help_options" ] || fail "no options found in --help"

# The page as plain lines: \- is a minus, font changes dropped, \e a backslash.
plain=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\e/\\/g' "$page")
section() { # the lines of one .SH section
  awk -v name="$1" '/^\.SH / { inside = (substr($0, 5) == name || substr($0, 5) == "\"" name "\"")
                               next }
                    inside' <<<"$plain"
}
for name in NAME SYNOPSIS DESCRIPTION OPTIONS "OUTPUT FORMATS" FILES "EXIT STATUS" EXAMPLES \
  "SEE ALSO"; do
  [ -n "$(section "$name")" ] || fail "the manual page has no section $name"
done

synopsis=$(section SYNOPSIS)
# The tag line of each OPTIONS item: the line after .TP.
items=$(section OPTIONS | awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }')
item_options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$items" | sort -u)
for option in $help_options; do
  grep -qE -- "${option}([^a-z-]|\$)" <<<"$synopsis" || fail "$option (in --help) is not in SYNOPSIS"
  grep -qx -- "$option" <<<"$item_options" || fail "$option (in --help) has no item in OPTIONS"
done
for option in $item_options; do
  grep -qx -- "$option" <<<"$help_options" || fail "$option (in the manual page) is not in --help"
done

if command -v groff >/dev/null; then
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 || true)
  [ -z "$warnings" ] || fail "groff: $warnings"
fi
# Every example of EXAMPLES runs and succeeds, each .nf block in a fresh folder.
bin_dir=$(cd "$(dirname "$(realpath "$binary")")" && pwd)
examples=0
while IFS= read -r -d '' block; do
  work=$(mktemp -d)
  if ! (cd "$work" && PATH="$bin_dir:$PATH" QT_QPA_PLATFORM=offscreen bash -euo pipefail -c "$block" \
    >"$work/.out" 2>&1); then
    fail "manual page example: $block"
    cat "$work/.out" >&2
  fi
  rm -rf "$work"
  examples=$((examples + 1))
done < <(section EXAMPLES | awk '/^\.nf/ { inside = 1; block = ""; next }
                               /^\.fi/ { inside = 0; printf "%s%c", block, 0; next }
                               inside   { block = block $0 "\n" }')
[ "$examples" -gt 0 ] || fail "no examples in EXAMPLES"

[ "$failed" -eq 0 ] && echo "manual page: $(wc -w <<<"$help_options") options of --help documented, $examples examples ran"
exit "$failed"
