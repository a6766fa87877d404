#!/usr/bin/env bash
# Times guitarix's amplifier (Debian guitarix-lv2, through our lilv host
# lv2-render) and Zelvar's factory preset 3 at a "Quality" (through
# zelvar-render) on the same 48 kHz riff, alternating the two so both see the same
# machine conditions, and prints the best speed of each and their ratio (the
# best run is the one least disturbed by whatever else the machine is doing),
# then the medians.
#
#   peer-compare.sh [BUILD_DIR] [REPETITIONS] [QUALITY] [LAYOUT]
#                   (defaults: build, 5, High, stereo)
#
# LAYOUT stereo: guitarix's stereo amplifier GUITARIX_ST against Zelvar on
# stereo buses, the riff in both channels; mono: guitarix's mono amplifier
# GUITARIX against Zelvar on mono buses, a mono riff.
#
# guitarix oversamples its tube stages, so "High" (Zelvar's anti-aliased
# stages, the default) is the like-for-like comparison; "Exact" runs the
# curves at the host's rate.
#
# Speeds are each program's own processing time (the plug-in's processing
# and, for LV2, its worker), without loading and file I/O; the whole-process
# wall times are printed too. Needs only what scripts/install-deps.sh
# installs and a build with the tools (make -C BUILD_DIR peer-compare builds
# them and runs this).
set -euo pipefail

build=${1:-build}
reps=${2:-5}
quality=${3:-High}
layout=${4:-stereo}
case $layout in
  stereo) guitarix_uri='http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST'; channels=2 ;;
  mono) guitarix_uri='http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX'; channels=1 ;;
  *) echo "peer-compare: LAYOUT is stereo or mono" >&2; exit 1 ;;
esac
guitarix_name=${guitarix_uri##*#}
preset=3

lv2_render=$build/tools/peer-compare/lv2-render
peer_riff=$build/tools/peer-compare/peer-riff
zelvar_render=$build/tools/render/zelvar-render
for tool in "$lv2_render" "$peer_riff" "$zelvar_render"; do
  if [ ! -x "$tool" ]; then
    echo "peer-compare: $tool is missing; build it first (make -C $build peer-compare)" >&2
    exit 1
  fi
done
if ! [[ $reps =~ ^[1-9][0-9]*$ ]]; then
  echo "peer-compare: REPETITIONS must be a positive whole number" >&2
  exit 1
fi
if [ "$quality" != High ] && [ "$quality" != Exact ]; then
  echo "peer-compare: QUALITY is High or Exact" >&2
  exit 1
fi
if ! "$lv2_render" --list-ports "$guitarix_uri" >/dev/null 2>&1; then
  echo "peer-compare: install guitarix-lv2 (scripts/install-deps.sh)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
riff=$work/riff.wav
"$peer_riff" "$riff" 48000 "$channels"

now() { date +%s.%N; }
# The largest and the median of the numbers on standard input.
best() { sort -g | tail -n 1; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/gx.speed"; : >"$work/zv.speed"; : >"$work/gx.wall"; : >"$work/zv.wall"
for ((i = 1; i <= reps; ++i)); do
  t0=$(now)
  # guitarix chatters on the console; its messages are shown only on failure.
  "$lv2_render" "$guitarix_uri" "$riff" "$work/guitarix.wav" >"$work/gx.log" 2>"$work/gx.err" ||
    { cat "$work/gx.err" >&2; exit 1; }
  t1=$(now)
  # Not --quiet: zelvar-render's report carries its own processing speed.
  "$zelvar_render" --preset "$preset" --set "Quality=$quality" --layout "$layout" "$riff" "$work/zelvar.wav" 2>"$work/zv.log" ||
    { cat "$work/zv.log" >&2; exit 1; }
  t2=$(now)
  sed -n 's/^speed: *\([0-9.]*\)x real time.*/\1/p' "$work/gx.log" >>"$work/gx.speed"
  sed -n 's/^speed: *\([0-9.]*\)x real time.*/\1/p' "$work/zv.log" >>"$work/zv.speed"
  awk "BEGIN { print $t1 - $t0 }" >>"$work/gx.wall"
  awk "BEGIN { print $t2 - $t1 }" >>"$work/zv.wall"
done
if [ "$(wc -l <"$work/gx.speed")" -ne "$reps" ] || [ "$(wc -l <"$work/zv.speed")" -ne "$reps" ]; then
  echo "peer-compare: a renderer did not report its speed:" >&2
  cat "$work/gx.log" "$work/zv.log" >&2
  exit 1
fi

preset_name=$("$zelvar_render" --list-presets | awk -v p="$preset" '$1 == p { $1 = ""; sub(/^ +/, ""); print }')
echo "riff: $(awk '/^time:/ { print $(NF - 3) }' "$work/gx.log") s $layout at 48 kHz, blocks of 512, $reps runs each"
echo "guitarix output: $(sed -n 's/^output: //p' "$work/gx.log"); Zelvar output: $(sed -n 's/^output: //p' "$work/zv.log")"
printf 'whole process (loading and file I/O included), median: guitarix %.3f s, Zelvar %.3f s\n' \
  "$(median <"$work/gx.wall")" "$(median <"$work/zv.wall")"
report() {
  awk -v gx="$2" -v zv="$3" -v name="$preset_name" -v p="$preset" -v q="$quality" -v what="$1" -v g="$guitarix_name" -v l="$layout" 'BEGIN {
    printf "%sguitarix %s: %.1fx real time; Zelvar preset %s (%s), Quality %s, %s: %.1fx real time; Zelvar/guitarix = %.3f\n",
           what, g, gx, p, name, q, l, zv, zv / gx }'
}
report "median: " "$(median <"$work/gx.speed")" "$(median <"$work/zv.speed")"
report "" "$(best <"$work/gx.speed")" "$(best <"$work/zv.speed")"
