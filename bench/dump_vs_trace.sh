#!/usr/bin/env bash
# Prints every header element of a >= 200 MB stream two ways in the same run:
# `velarin-cli dump` and ffmpeg's trace_headers filter, alternately, five times
# each; prints the medians and the ratio ffmpeg / velarin-cli.
# usage: bench/dump_vs_trace.sh [STREAM]   (default: build/bench_dump.264, generated)
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/release/velarin-cli
[ -x "$cli" ] || ./scripts/build.sh release >/dev/null
stream=${1:-build/bench_dump.264}
if [ ! -s "$stream" ]; then
  echo "generating $stream with x264..." >&2
  base=$stream.base
  ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 250 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --demuxer y4m --slices 4 --bframes 3 --weightp 2 -o "$base" - 2>/dev/null
  : >"$stream"
  while [ "$(stat -c %s "$stream")" -lt $((200 * 1024 * 1024)) ]; do cat "$base" >>"$stream"; done
  rm -f "$base"
fi
cat "$stream" >/dev/null  # into the page cache

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); awk "BEGIN { print $e - $s }"; }
median() { sort -g | sed -n 3p; }
ours=() theirs=()
for _ in 1 2 3 4 5; do
  ours+=("$(seconds "$cli" dump "$stream")")
  theirs+=("$(seconds ffmpeg -hide_banner -nostdin -v trace -f h264 -i "$stream" -c copy -bsf:v trace_headers -f null -)")
done
o=$(printf '%s\n' "${ours[@]}" | median)
t=$(printf '%s\n' "${theirs[@]}" | median)
units=$("$cli" dump "$stream" | grep -c '^# unit')
echo "stream $stream: $(($(stat -c %s "$stream") / 1048576)) MiB, $units units"
echo "velarin-cli dump: median $o s; ffmpeg trace_headers: median $t s"
echo "ffmpeg / velarin-cli = $(awk "BEGIN { printf \"%.2f\", $t / $o }") (target >= 5)"
