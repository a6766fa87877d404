#!/usr/bin/env bash
# run-session.sh BUNDLE: session.lua in Ardour's headless Lua host with the
# VST 3 bundle BUNDLE, in a throw-away home folder.
#
# ardour7-lua can die of a signal inside Ardour (heap corruption, with or
# without a VST 3 plug-in; session.lua avoids the known causes), so a death
# by signal is retried, up to three times; a failed check (status 1) or a
# time-out is not.
set -u
here=$(dirname "$(realpath "$0")")
bundle=$(realpath "$1")
lua=/usr/bin/ardour7-lua
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ -n "${ZELVAR_ARDOUR_SKIP:-}" ]; then
  echo "SKIPPED: $ZELVAR_ARDOUR_SKIP"
  exit 77
fi
if [ ! -x "$lua" ] || [ ! -x "$scanner" ]; then
  echo "SKIPPED: $lua or $scanner is not installed (Debian package ardour)"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour7/export" "$XDG_RUNTIME_DIR" "$tmp/vst3"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$here/transport-burst.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
cp "$here/float-wav.format" "$here/float-wav.preset" "$XDG_CONFIG_HOME/ardour7/export/"
# A folder holding only this bundle, for VST3_PATH.
ln -s "$bundle" "$tmp/vst3/Zelvar.vst3"

# The session host loads VST 3 plug-ins from the scanner's cache only, as
# Ardour does after a plug-in scan: index the bundle first.
if ! LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "$scanner" "$tmp/vst3/Zelvar.vst3"; then
  echo "FAILED: ardour-vst3-scanner could not index $bundle"
  exit 1
fi

for attempt in 1 2 3 4; do
  rm -rf "$tmp/work"
  mkdir "$tmp/work"
  start=$(date +%s)
  VST3_PATH="$tmp/vst3" timeout -k 10 300 "$lua" "$here/session.lua" "$tmp/work"
  status=$?
  echo "ardour7-lua: status $status after $(( $(date +%s) - start )) s (attempt $attempt)"
  if [ "$status" -lt 128 ]; then
    exit "$status"
  fi
  echo "ardour7-lua died of signal $((status - 128)); running the session again"
done
echo "FAILED: ardour7-lua died of a signal four times"
exit 1
