#!/usr/bin/env bash
# Ardour's scanner must find the plug-in: ardour-scan.sh vst3 BUNDLE checks
# the VST 3 bundle, ardour-scan.sh vst2 LIBRARY the library as a VST 2
# plug-in (with our unique ID 'Zlvr', which the scanner prints in memory
# order as 'rvlZ'). The scanners exit 0 even when the library fails to
# load, so their output decides.
set -u
case "$1" in
  vst3) scanner=/usr/lib/ardour7/ardour-vst3-scanner; expected="Found Plugin: ZelvarV0030" ;;
  vst2) scanner=/usr/lib/ardour7/ardour-vst-scanner; expected="Found Plugin: 'rvlZ' ZelvarV0030" ;;
  *) echo "usage: $0 vst3|vst2 PATH"; exit 2 ;;
esac
target="$2"
if [ ! -x "$scanner" ]; then
  echo "SKIPPED: $scanner is not installed (Debian package ardour)"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$(HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 LD_PRELOAD="${ZELVAR_SCANNER_PRELOAD:-}" \
      timeout "${ZELVAR_SCANNER_TIMEOUT:-60}" "$scanner" -f "$(realpath "$target")" 2>&1)
echo "$out"
grep -qF "$expected" <<<"$out"
