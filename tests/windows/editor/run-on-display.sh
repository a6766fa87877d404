#!/usr/bin/env bash
# Runs a Windows program that opens windows: under Wine, on a virtual X
# display (Xvfb) of its own, in a Wine prefix of its own.
#
# A prefix's wineserver and its desktop process stay with the display they
# were started on, so the window tests never share the prefix of the other
# Windows tests (which need no display), and runs on this prefix take turns.
# Exit status 77 (skipped) when Xvfb is missing. ZELVAR_WINE_DESKTOP sets
# the display's and the desktop's size (1280x1024 unless given).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null && command -v Xvfb >/dev/null || { echo "xvfb-run and Xvfb are needed" >&2; exit 77; }
export WINEPREFIX=${ZELVAR_WINE_GUI_PREFIX:-/tmp/zelvar-wine-gui-$(id -u)}
export ZELVAR_WINE_DESKTOP=${ZELVAR_WINE_DESKTOP:-1280x1024}
exec 8>"${WINEPREFIX%/}.display.lock"
flock 8
# Wine draws the prefix's windows inside one virtual-desktop window: with no
# window manager on the display, Wine would otherwise wait two seconds for
# one to acknowledge every top-level window it hides or destroys.
# The prefix's processes are waited for before the display they are bound
# to goes away; any that linger are ended (only this prefix's).
xvfb-run -a -s "-screen 0 ${ZELVAR_WINE_DESKTOP}x24 -nolisten tcp" bash -c '
  if ! grep -qs "\"Desktop\"=\"Default\"" "$WINEPREFIX/user.reg" ||
     ! grep -qs "\"Default\"=\"$ZELVAR_WINE_DESKTOP\"" "$WINEPREFIX/user.reg"; then
    "$0" reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Default /d "$ZELVAR_WINE_DESKTOP" /f >/dev/null
    "$0" reg add "HKCU\\Software\\Wine\\Explorer" /v Desktop /d Default /f >/dev/null
  fi
  "$0" "$@"; status=$?
  timeout 20 wineserver -w || wineserver -k || true
  exit $status' "$here/../../../scripts/wine-run.sh" "$@"
