#!/usr/bin/env bash
# Writes the library's BDF bitmap fonts into DIR (the "fonts" folder of a
# data directory): the X11 75-dpi fonts of xfonts-75dpi, converted by pcf2bdf.
#   complx10/12/14/18 <- timR10/12/14/18, simplx8/10/12/14 <- lutRS08/10/12/14,
#   helve10/12/14/18 <- helvR10/12/14/18 (all ISO8859-1).
# Usage: make-bdf-fonts.sh DIR
set -euo pipefail
dir=${1:?usage: make-bdf-fonts.sh DIR}
src=/usr/share/fonts/X11/75dpi
command -v pcf2bdf >/dev/null || { echo "make-bdf-fonts: pcf2bdf is missing (scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$dir"
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
while read -r name x11; do
  pcf="$src/$x11-ISO8859-1.pcf.gz"
  [ -f "$pcf" ] || { echo "make-bdf-fonts: $pcf is missing (xfonts-75dpi)" >&2; exit 1; }
  gzip -dc "$pcf" > "$tmp"
  pcf2bdf -o "$dir/$name.bdf" "$tmp"
done <<'LIST'
complx10 timR10
complx12 timR12
complx14 timR14
complx18 timR18
simplx8 lutRS08
simplx10 lutRS10
simplx12 lutRS12
simplx14 lutRS14
helve10 helvR10
helve12 helvR12
helve14 helvR14
helve18 helvR18
LIST
