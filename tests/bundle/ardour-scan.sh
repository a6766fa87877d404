#!/usr/bin/env bash
# Ardour's VST 3 scanner must find the plug-in in the bundle. The scanner
# exits 0 even when the library fails to load, so its output decides.
set -u
bundle="$1"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
  echo "SKIPPED: $scanner is not installed (Debian package ardour)"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$(HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 LD_PRELOAD="${ZELVAR_SCANNER_PRELOAD:-}" \
      timeout "${ZELVAR_SCANNER_TIMEOUT:-60}" "$scanner" -f "$(realpath "$bundle")" 2>&1)
echo "$out"
grep -q "Found Plugin: ZelvarV0030" <<<"$out"
