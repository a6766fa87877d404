#!/usr/bin/env bash
# Builds the UI description fuzzer with clang and runs it for a bounded time.
# Usage: run-uidescription-fuzzer.sh SOURCE_DIR BUILD_DIR SECONDS
set -euo pipefail
src="$1"; build="$2"; seconds="$3"
if ! command -v clang++ >/dev/null || [ -z "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null | grep /)" ]; then
  echo "SKIPPED: clang++ with libFuzzer is not installed (Debian packages clang, libclang-rt-14-dev)"
  exit 77
fi
CXX=clang++ cmake -S "$src/fuzz/uidescription" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target uidescription_fuzzer >/dev/null
mkdir -p "$build/corpus"
# Seeds: the test descriptions, so the fuzzer starts inside the format.
cp "$src"/tests/uidescription/fixtures/*.uidesc "$build/corpus/"
"$build/uidescription_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$src/fuzz/uidescription/uidescription.dict" -artifact_prefix="$build/" "$build/corpus"
