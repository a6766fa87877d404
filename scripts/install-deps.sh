#!/usr/bin/env bash
# Installs the Debian packages the project needs.
#   install-deps.sh              everything: the build, the tests and the tools
#   install-deps.sh --build-only what building the bundle and zelvar-render
#                                needs (configured without tests and benchmarks)
#   install-deps.sh --live       that, and JACK for zelvar-live
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

# Building the bundle and the renderer. Configuring the project also finds
# what the other tools and the editor's X11 test window require, so this is
# every package a configure without tests and benchmarks asks for.
build_packages=(
  g++ cmake make pkg-config
  juce-modules-source-data   # the VST 3 SDK (pluginterfaces, base, public.sdk)
  libsndfile1-dev            # audio files for zelvar-render
  libsamplerate0-dev         # resampling recorded cabinet responses (zelvar-irbank import);
                             # here so that the bank generator is built once, the same way
  libcairo2-dev              # drawing: the editor, its artwork and plot-tonestacks
  libfontconfig-dev fonts-dejavu-core  # the editor's named fonts and their fallback
  libx11-dev libxtst-dev     # the editor's X11 window (and the tests' window, found at configure time)
  libdbus-1-dev              # the panel's file dialog asks the desktop's portal over D-Bus
)

# zelvar-live, the standalone program: JACK's library and headers, and a
# server to play through (PipeWire's JACK library serves as well).
live_packages=(
  libjack-jackd2-dev jackd2
)

# The rest: the tests, the benchmarks and the tools that compare with others.
other_packages=(
  libgtest-dev libgmock-dev  # unit tests
  libbenchmark-dev           # benchmarks
  libpugixml-dev             # the oracle the tests and the fuzzer hold our XML reader to
  xvfb xauth                 # the editor's tests on a virtual display
  dbus-daemon                # a session bus of the file dialog tests' own, for their stand-in portal
  clang libclang-rt-14-dev   # libFuzzer for the state fuzzer
  ardour                     # its VST 3 scanner checks that a real host loads the bundle
  guitarix-lv2 liblilv-dev   # the peer comparison: guitarix's stereo amplifier through our lilv host
  g++-mingw-w64-x86-64-posix # the Windows x64 cross build (make test-windows)
  curl xz-utils patch        # its libsndfile and libsamplerate, built from Debian's sources
                             # (scripts/build-windows-deps.sh fetches, unpacks and patches them)
  wine wine64                # its suite under Wine (the 64-bit loader; no wine32 needed)
  libstb-dev                 # PNG decoding and encoding for the Windows build's GDI back end (header-only)
  clang-format               # the layout check of changed C++ files (.clang-format)
  pipewire pipewire-jack wireplumber  # zelvar-live's tests against a private PipeWire (through pw-jack)
)

case "${1:-}" in
  "") packages=("${build_packages[@]}" "${live_packages[@]}" "${other_packages[@]}") ;;
  --build-only) packages=("${build_packages[@]}") ;;
  --live) packages=("${build_packages[@]}" "${live_packages[@]}") ;;
  *) echo "usage: $0 [--build-only | --live]" >&2; exit 2 ;;
esac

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
