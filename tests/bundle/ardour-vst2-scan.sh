#!/usr/bin/env bash
# Ardour's VST 2 scanner must find the plug-in in the library, with our
# unique ID ('Zlvr', which the scanner prints in memory order as 'rvlZ')
# and name. The scanner exits 0 even when the library fails to load, so
# its output decides.
set -u
library="$1"
scanner=/usr/lib/ardour7/ardour-vst-scanner
if [ ! -x "$scanner" ]; then
  echo "SKIPPED: $scanner is not installed (Debian package ardour)"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$(HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 LD_PRELOAD="${ZELVAR_SCANNER_PRELOAD:-}" \
      timeout "${ZELVAR_SCANNER_TIMEOUT:-60}" "$scanner" -f "$(realpath "$library")" 2>&1)
echo "$out"
grep -q "Found Plugin: 'rvlZ' ZelvarV0030" <<<"$out"
