#!/usr/bin/env bash
# A screenshot of the "Picture Timeline" window of a stream (by default a
# 60-frame x264 stream with a B pyramid made on first use), on a virtual X
# display: docs/picture-timeline.png.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build/test ] || cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELARIN_SANITIZE=ON >/dev/null
cmake --build build/test -j2 --target velarin-timeline-shot >/dev/null
stream=${1:-build/sample/timeline.264}
if [ ! -s "$stream" ]; then
  mkdir -p "$(dirname "$stream")"
  ffmpeg -v error -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v 60 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --keyint 25 --bframes 3 --b-pyramid normal --nal-hrd vbr --vbv-maxrate 800 --vbv-bufsize 1600 \
      --bitrate 600 -o "$stream.tmp" --demuxer y4m - 2>/dev/null
  mv "$stream.tmp" "$stream"
fi
mkdir -p docs
# The xcb platform leaves a D-Bus allocation behind at exit; not ours to report.
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build/test/tests/velarin-timeline-shot "$stream" docs
