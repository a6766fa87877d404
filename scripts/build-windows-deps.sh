#!/usr/bin/env bash
# Builds the Windows x64 static libraries of libsamplerate and libsndfile for
# the mingw-w64 cross build, which Debian does not package, and installs them
# into PREFIX (include/, lib/):
#   build-windows-deps.sh PREFIX
#
# The sources are Debian 12's: the upstream tarballs from Debian's archive,
# checked against the SHA-256 sums in Debian's .dsc files (below), with
# libsndfile's Debian patches (its security fixes) applied as Debian builds
# it. libsndfile is built without its external libraries: WAV, AIFF and its
# other built-in formats, no FLAC, Ogg or MP3.
#
# Idempotent: when PREFIX holds the libraries of this recipe it returns at
# once. Downloads are kept in ZELVAR_DOWNLOAD_CACHE (default
# ~/.cache/zelvar/downloads) and fetched only once.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$root/cmake/MingwW64.cmake"
cache=${ZELVAR_DOWNLOAD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvar/downloads}

pool=http://deb.debian.org/debian/pool/main/libs
# From libsamplerate_0.2.2-3.dsc (Checksums-Sha256).
samplerate_tarball=libsamplerate_0.2.2.orig.tar.gz
samplerate_sha256=16e881487f184250deb4fcb60432d7556ab12cb58caea71ef23960aec6c0405a
samplerate_url=$pool/libsamplerate/$samplerate_tarball
# From libsndfile_1.2.0-1+deb12u1.dsc (Checksums-Sha256).
sndfile_tarball=libsndfile_1.2.0.orig.tar.gz
sndfile_sha256=62dc4e2bcd45f6f0e89cbc3522cc90eb174dca0eef0a0d19ead289833b390cd7
sndfile_url=$pool/libsndfile/$sndfile_tarball
sndfile_debian=libsndfile_1.2.0-1+deb12u1.debian.tar.xz
sndfile_debian_sha256=77b8c1c5fc6d110f08535ccb76f65c284a441e544a0698e3dee65c5bda882eee
sndfile_debian_url=$pool/libsndfile/$sndfile_debian

samplerate_options=(-DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF -DLIBSAMPLERATE_INSTALL=ON)
sndfile_options=(-DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF
                 -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF)

# What PREFIX must have been built from to be reused: the sources, the
# options and the toolchain file.
recipe=$( { echo "$samplerate_sha256 $sndfile_sha256 $sndfile_debian_sha256"
            echo "${samplerate_options[*]} ${sndfile_options[*]}"
            cat "$toolchain"; } | sha256sum | cut -d' ' -f1)
stamp="$prefix/.zelvar-windows-deps"
installed=(include/sndfile.h include/samplerate.h lib/libsndfile.a lib/libsamplerate.a)
ready=1
for f in "${installed[@]}"; do
  [ -f "$prefix/$f" ] || ready=0
done
if [ $ready -eq 1 ] && [ "$(cat "$stamp" 2>/dev/null)" = "$recipe" ]; then
  exit 0
fi

for tool in x86_64-w64-mingw32-gcc-posix cmake sha256sum tar patch; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

# fetch URL FILE SHA256: into the cache, once, and only if the sum matches.
fetch() {
  local url=$1 file=$2 sum=$3
  mkdir -p "$cache"
  if [ -f "$cache/$file" ] && echo "$sum  $cache/$file" | sha256sum --check --status; then
    return
  fi
  echo "downloading $url"
  rm -f "$cache/$file.part"
  if command -v curl >/dev/null; then
    curl -fsSL --retry 3 -o "$cache/$file.part" "$url"
  else
    wget -q -O "$cache/$file.part" "$url"
  fi
  if ! echo "$sum  $cache/$file.part" | sha256sum --check --status; then
    echo "$0: $file does not have the SHA-256 of Debian's .dsc; refusing it" >&2
    rm -f "$cache/$file.part"
    exit 1
  fi
  mv "$cache/$file.part" "$cache/$file"
}

fetch "$samplerate_url" "$samplerate_tarball" "$samplerate_sha256"
fetch "$sndfile_url" "$sndfile_tarball" "$sndfile_sha256"
fetch "$sndfile_debian_url" "$sndfile_debian" "$sndfile_debian_sha256"

work="$prefix/.build"
rm -rf "$work" "$stamp"
mkdir -p "$work/samplerate" "$work/sndfile"
tar -xzf "$cache/$samplerate_tarball" -C "$work/samplerate" --strip-components=1
tar -xzf "$cache/$sndfile_tarball" -C "$work/sndfile" --strip-components=1
tar -xJf "$cache/$sndfile_debian" -C "$work/sndfile"
while read -r p; do
  case "$p" in ''|'#'*) continue ;; esac
  patch -d "$work/sndfile" -p1 --quiet < "$work/sndfile/debian/patches/$p"
done < "$work/sndfile/debian/patches/series"

jobs=$(nproc 2>/dev/null || echo 2)
# build NAME OPTIONS...: configure, build and install one library.
build() {
  local name=$1
  shift
  echo "building $name for Windows x64 into $prefix"
  cmake -S "$work/$name" -B "$work/$name/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/$name/build" -j "$jobs" >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/$name/build" >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
}
build samplerate "${samplerate_options[@]}"
build sndfile "${sndfile_options[@]}"

rm -rf "$work"
echo "$recipe" > "$stamp"
