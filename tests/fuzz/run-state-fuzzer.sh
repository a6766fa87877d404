#!/usr/bin/env bash
# Builds the state fuzzer with clang and runs it for a bounded time.
# Usage: run-state-fuzzer.sh SOURCE_DIR BUILD_DIR SECONDS
set -euo pipefail
src="$1"; build="$2"; seconds="$3"
if ! command -v clang++ >/dev/null || [ -z "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null | grep /)" ]; then
  echo "SKIPPED: clang++ with libFuzzer is not installed (Debian packages clang, libclang-rt-14-dev)"
  exit 77
fi
CC=clang CXX=clang++ cmake -S "$src/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target state_fuzzer user_ir_state_fuzzer >/dev/null
mkdir -p "$build/corpus" "$build/corpus-user-ir"
# Seed: a valid state of the pass-through effect (version 1, its controls,
# bypass, joystick) so the fuzzer starts inside the format.
printf '\x01\x00\x00\x00\x00\x00\x00\x00' > "$build/corpus/seed"
"$build/state_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$build/corpus"
# The impulse block: seeded with a valid version-3 state holding a small
# stereo impulse, which the fuzzer writes itself.
ZELVAR_FUZZ_SEED="$build/corpus-user-ir/seed" "$build/user_ir_state_fuzzer"
"$build/user_ir_state_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$build/corpus-user-ir"
