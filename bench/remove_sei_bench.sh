#!/bin/sh
# Remove SEI on a stream of at least 1 GiB: velarin-cli against ffmpeg's
# filter_units on the same file in the same run. Prints wall time and peak
# resident memory of both, and the ratio ffmpeg time / velarin time.
#
# usage: bench/remove_sei_bench.sh [WORK_FOLDER] [VELARIN_CLI]
# Without VELARIN_CLI a release build is made in build/bench.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velarin-remove-bench}
cli=${2:-}
mkdir -p "$work"

if [ -z "$cli" ]; then
  cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARIN_TESTS=OFF -DVELARIN_GUI=OFF >/dev/null
  cmake --build "$here/build/bench" -j2 --target velarin-cli >/dev/null
  cli="$here/build/bench/velarin-cli"
fi

# An x264 piece with AUD and SEI on every picture (buffering period, picture
# timing), repeated until the stream passes 1 GiB.
piece="$work/piece.264"
stream="$work/stream.264"
if [ ! -s "$stream" ]; then
  ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 750 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --demuxer y4m --preset ultrafast --aud --nal-hrd vbr --bitrate 40000 --vbv-maxrate 40000 \
      --vbv-bufsize 40000 --pic-struct --keyint 50 -o "$piece" - 2>/dev/null
  : >"$stream.tmp"
  while [ "$(stat -c %s "$stream.tmp")" -lt 1073741824 ]; do cat "$piece" >>"$stream.tmp"; done
  mv "$stream.tmp" "$stream"
fi
size=$(stat -c %s "$stream")

run() {  # label, output, command...
  label=$1 out=$2
  shift 2
  rm -f "$out"
  cat "$stream" >/dev/null  # the same warm page cache for both
  /usr/bin/time -f "%e %M" -o "$work/$label.time" "$@" >/dev/null 2>"$work/$label.log"
  set -- $(cat "$work/$label.time")
  echo "$label: $1 s, peak RSS $2 KiB, output $(stat -c %s "$out") bytes"
  eval "${label}_seconds=$1"
}

echo "input: $stream, $size bytes"
run velarin "$work/velarin.264" "$cli" remove --type sei "$stream" "$work/velarin.264"
run ffmpeg "$work/ffmpeg.264" ffmpeg -y -v error -i "$stream" -c copy -bsf:v filter_units=remove_types=6 -f h264 "$work/ffmpeg.264"
echo "ratio ffmpeg / velarin: $(echo "scale=2; $ffmpeg_seconds / $velarin_seconds" | bc)"
