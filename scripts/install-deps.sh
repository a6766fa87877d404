#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  juce-modules-source-data   # the VST 3 SDK (pluginterfaces, base, public.sdk)
  libgtest-dev libgmock-dev  # unit tests
  libbenchmark-dev           # benchmarks
  libsndfile1-dev            # audio files for zelvar-render
  libsamplerate0-dev         # resampling recorded cabinet responses (zelvar-irbank import)
  libcairo2-dev              # drawing: the editor, its artwork and plot-tonestacks
  libfontconfig-dev fonts-dejavu-core  # the editor's named fonts and their fallback
  libpugixml-dev             # the oracle the tests and the fuzzer hold our XML reader to
  libx11-dev libxtst-dev xvfb xauth  # the editor's X11 window and its tests on a virtual display
  clang libclang-rt-14-dev   # libFuzzer for the state fuzzer
  ardour                     # its VST 3 scanner checks that a real host loads the bundle
  guitarix-lv2 liblilv-dev   # the peer comparison: guitarix's stereo amplifier through our lilv host
  g++-mingw-w64-x86-64-posix # the Windows x64 cross build (make test-windows)
  wine wine64                # its suite under Wine (the 64-bit loader; no wine32 needed)
  libstb-dev                 # PNG decoding and encoding for the Windows build's GDI back end (header-only)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# No recommends: juce-modules-source would pull in whole GUI toolkits and
# ardour its full desktop stack; we need only the SDK sources and the scanner.
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
