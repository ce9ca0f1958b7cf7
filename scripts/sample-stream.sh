#!/usr/bin/env bash
# Prints the path of a small sample H.264 stream, generating it with x264 on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/sample/sample.264
if [ ! -s "$out" ]; then
  mkdir -p build/sample
  ffmpeg -v error -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v 100 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --keyint 25 --bframes 2 --slices 2 --aud -o "$out.tmp" --demuxer y4m - 2>/dev/null
  mv "$out.tmp" "$out"
fi
echo "$PWD/$out"
