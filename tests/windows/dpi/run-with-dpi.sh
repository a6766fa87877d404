#!/usr/bin/env bash
# Runs a Windows program that opens windows on a screen of 192 DPI: in a
# Wine prefix of its own whose display DPI (HKCU\Control Panel\Desktop
# LogPixels) is 192, on a virtual display (../editor/run-on-display.sh).
# The DPI is set before the prefix's display session starts, with the
# session's lock held, since Wine reads it when a process starts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export ZELVAR_WINE_GUI_PREFIX=${ZELVAR_WINE_DPI_PREFIX:-/tmp/zelvar-wine-dpi-$(id -u)}
export WINEPREFIX=$ZELVAR_WINE_GUI_PREFIX
(
  flock 8
  if ! grep -qs '"LogPixels"=dword:000000c0' "$WINEPREFIX/user.reg"; then
    "$here/../../../scripts/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
    timeout 20 wineserver -w || true
  fi
) 8>"${WINEPREFIX%/}.display.lock"
# The panel at 2x (1710 x 650) and its host window need a wider desktop.
export ZELVAR_WINE_DESKTOP=${ZELVAR_WINE_DESKTOP:-2048x1024}
exec "$here/../editor/run-on-display.sh" "$@"
