#!/usr/bin/env bash
# Extracts the H.264 stream of a >= 1 GiB MP4 and of a >= 1 GiB transport
# stream two ways in the same run: `velarin-cli demux FILE --stream 0 OUT`
# and `ffmpeg -i FILE -map 0:v:0 -c:v copy -bsf:v h264_mp4toannexb -f h264
# OUT`, alternately (each first in turn), five times each. Prints the median wall-clock and CPU
# (user + system) times, their ratios (target <= 1.2) and the peak resident
# memory of both (GNU time). The outputs go to memory (/dev/shm when there is
# one) so that the write-back of 1 GiB to disk does not decide the times, and
# are removed before each run. The CPU ratio is the steadier figure on a
# machine whose disk is shared.
# Both containers are made of two streams: a 40 Mbit/s single-slice one with
# B-frames, and the 1 GiB stream of 4 slices a picture with access unit
# delimiters (about 400,000 units) of bench/bench_stream.sh.
# EARLIER=path/to/velarin-cli adds a build of an earlier commit to each round.
# usage: bench/demux_vs_ffmpeg.sh [FOLDER]   (default: build/bench_demux, files generated there)
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/release/velarin-cli
[ -x "$cli" ] && [ -e build/release/zeb_demux_mp4.so ] || ./scripts/build.sh release >/dev/null
folder=${1:-build/bench_demux}
mkdir -p "$folder"
base=$folder/base.264
if [ ! -s "$base" ]; then
  echo "generating $base with x264..." >&2
  ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 250 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --demuxer y4m --bitrate 40000 --bframes 3 -o "$base" - 2>/dev/null
fi
# Raw H.264 cannot be looped (no seeking); its MP4 copy can. Enough loops of
# the 10 s stream for 1 GiB.
seed=$folder/seed.mp4
[ -s "$seed" ] || ffmpeg -v error -y -fflags +genpts -r 25 -f h264 -i "$base" -c copy -f mp4 "$seed"
loops=$((1073741824 / $(stat -c %s "$seed") + 1))
make() {  # make FILE FORMAT
  [ -s "$1" ] && return
  echo "generating $1..." >&2
  ffmpeg -v error -y -stream_loop "$loops" -i "$seed" -c copy -f "$2" "$1"
}
make "$folder/big.mp4" mp4
make "$folder/big.ts" mpegts
. bench/bench_stream.sh
make_many_unit_stream build/bench_many_units.264
many_mp4=$folder/many_units.mp4
many_ts=$folder/many_units.ts
[ -s "$many_mp4" ] || ffmpeg -v error -y -fflags +genpts -r 25 -f h264 -i build/bench_many_units.264 -c copy -f mp4 "$many_mp4"
# The muxer wants time stamps on the first packet: from the MP4, which has them.
[ -s "$many_ts" ] || ffmpeg -v error -y -i "$many_mp4" -c copy -f mpegts "$many_ts"

out_folder=$folder
[ -d /dev/shm ] && [ -w /dev/shm ] && out_folder=/dev/shm
out=$out_folder/velarin-demux-bench-$$.264
trap 'rm -f "$out"' EXIT
# One run: "wall cpu peak_kib".
run() {
  rm -f "$out"
  /usr/bin/time -f "%e %U %S %M" "$@" 2>&1 >/dev/null | tail -1 | awk '{ print $1, $2 + $3, $4 }'
}
median() { sort -g | sed -n 3p; }
column() { awk -v c="$1" '{ print $c }'; }
for file in "$folder/big.mp4" "$folder/big.ts" "$many_mp4" "$many_ts"; do
  cat "$file" >/dev/null  # into the page cache
  ours="" theirs="" earlier=""
  # Each goes first in turn, so neither always finds the input in the cache the other left.
  ffmpeg_run() { run ffmpeg -nostdin -v error -y -i "$file" -map 0:v:0 -c:v copy -bsf:v h264_mp4toannexb -f h264 "$out"; }
  for i in 1 2 3 4 5; do
    if [ $((i % 2)) -eq 0 ]; then theirs+="$(ffmpeg_run)"$'\n'; fi
    ours+="$(run "$cli" demux "$file" --stream 0 "$out")"$'\n'
    if [ $((i % 2)) -eq 1 ]; then theirs+="$(ffmpeg_run)"$'\n'; fi
    if [ -n "${EARLIER:-}" ]; then earlier+="$(run "$EARLIER" demux "$file" --stream 0 "$out")"$'\n'; fi
  done
  ow=$(printf '%s' "$ours" | column 1 | median) oc=$(printf '%s' "$ours" | column 2 | median)
  tw=$(printf '%s' "$theirs" | column 1 | median) tc=$(printf '%s' "$theirs" | column 2 | median)
  orss=$(printf '%s' "$ours" | column 3 | sort -g | tail -1)
  trss=$(printf '%s' "$theirs" | column 3 | sort -g | tail -1)
  echo "$file: $(($(stat -c %s "$file") / 1048576)) MiB, stream $(($(stat -c %s "$out") / 1048576)) MiB"
  echo "  velarin-cli demux:  median wall $ow s, cpu $oc s, peak RSS $((orss / 1024)) MiB"
  echo "  ffmpeg stream copy: median wall $tw s, cpu $tc s, peak RSS $((trss / 1024)) MiB"
  echo "  velarin-cli / ffmpeg: wall $(awk "BEGIN { printf \"%.2f\", $ow / $tw }"), cpu $(awk "BEGIN { printf \"%.2f\", $oc / $tc }") (target <= 1.2)"
  if [ -n "$earlier" ]; then
    ew=$(printf '%s' "$earlier" | column 1 | median) ec=$(printf '%s' "$earlier" | column 2 | median)
    echo "  earlier build / ffmpeg: wall $(awk "BEGIN { printf \"%.2f\", $ew / $tw }"), cpu $(awk "BEGIN { printf \"%.2f\", $ec / $tc }")"
  fi
done
