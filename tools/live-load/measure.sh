#!/usr/bin/env bash
# The DSP load zelvar-live reports (playing factory preset 3), against a
# JACK client that only copies its input to its output, both running at
# once on a JACK server of this script's own (the dummy backend: no audio
# hardware needed).
#   measure.sh BUILD_DIR [SECONDS] [RATE] [PERIOD]
# Prints the mean of each client's once-a-second readings (the first two
# left out while things settle) and their ratio.
set -euo pipefail
build=${1:?usage: measure.sh BUILD_DIR [SECONDS] [RATE] [PERIOD]}
seconds=${2:-20}
rate=${3:-48000}
period=${4:-64}
server="zelvar-load-$$"
work=$(mktemp -d)
cleanup() {
  kill "${live_pid:-}" "${copy_pid:-}" 2>/dev/null || true
  wait "${live_pid:-}" "${copy_pid:-}" 2>/dev/null || true
  kill "${jackd_pid:-}" 2>/dev/null || true
  wait "${jackd_pid:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export JACK_DEFAULT_SERVER=$server

jackd -n "$server" -d dummy -r "$rate" -p "$period" >"$work/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 100); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done

# The copy client alone first: the xruns the server has without zelvar-live.
"$build/tools/live-load/zelvar-live-copy" copy-alone >"$work/copy-alone.log" 2>&1 &
copy_pid=$!
sleep "$seconds"
kill "$copy_pid"; wait "$copy_pid" || true

XDG_CONFIG_HOME="$work" "$build/live/zelvar-live" --headless --preset 3 >"$work/live.log" 2>&1 &
live_pid=$!
"$build/tools/live-load/zelvar-live-copy" copy >"$work/copy.log" 2>&1 &
copy_pid=$!
sleep "$seconds"

mean() {
  grep -o 'DSP [0-9.]*' "$1" | awk 'NR > 2 { s += $2; n++ } END { if (n) printf "%.3f", s / n; else print "nan" }'
}
server_mean() {
  grep -o 'server [0-9.]*' "$1" | awk 'NR > 2 { s += $2; n++ } END { if (n) printf "%.1f", s / n; else print "nan" }'
}
live=$(mean "$work/live.log")
copy=$(mean "$work/copy.log")
xruns=$(grep -o 'xruns [0-9]*' "$work/live.log" | tail -1 | awk '{print $2}')
copy_alone_xruns=$(grep -o 'xruns [0-9]*' "$work/copy-alone.log" | tail -1 | awk '{print $2}')
echo "$rate Hz, $period-frame periods, $seconds s on the dummy backend"
echo "zelvar-live      DSP $live %"
echo "copy client      DSP $copy % (alone, before: $(mean "$work/copy-alone.log") %)"
echo "server (whole)   $(server_mean "$work/live.log") %"
echo "xruns            ${xruns:-?} (the copy client alone, before: ${copy_alone_xruns:-?})"
awk -v a="$live" -v b="$copy" 'BEGIN { if (b > 0) printf "ratio            %.1f\n", a / b }'
