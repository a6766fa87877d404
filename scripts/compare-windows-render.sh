#!/usr/bin/env bash
# The same input through the Linux and the Windows builds of the plug-in:
# every factory preset, the state bytes and the output samples compared.
#   scripts/compare-windows-render.sh LINUX_BUILD WINDOWS_BUILD
# Both builds must have built zelvar-crossrender and the Zelvar bundle.
# Exit status 77 when either build is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(cd "$1" 2>/dev/null && pwd) || { echo "no Linux build at $1"; exit 77; }
windows=$(cd "$2" 2>/dev/null && pwd) || { echo "no Windows build at $2"; exit 77; }
for f in "$linux/tools/crossrender/zelvar-crossrender" "$windows/tools/crossrender/zelvar-crossrender.exe"; do
  [ -x "$f" ] || { echo "missing $f"; exit 77; }
done
out=$(mktemp -d /tmp/zelvar-crossrender.XXXXXX)
trap 'rm -rf "$out"' EXIT
"$linux/tools/crossrender/zelvar-crossrender" render "$linux/Zelvar.vst3" "$out/linux"
# Wine sees / as Z:. The Windows build gets the Linux build's input, since
# each system's maths library synthesizes the riff a little differently.
"$here/wine-run.sh" "$windows/tools/crossrender/zelvar-crossrender.exe" render \
  "Z:$windows/Zelvar.vst3" "Z:$out/windows" "Z:$out/linux.input.f32"
"$linux/tools/crossrender/zelvar-crossrender" compare "$out/linux" "$out/windows"
