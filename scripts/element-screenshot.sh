#!/usr/bin/env bash
# A screenshot of the main window with an element of the SPS selected in the
# tree, its bits marked in the hex view and its value open in the tree's editor
# (by default of a 10-frame x264 stream with VUI timing, made on first use), on
# a virtual X display: docs/element-bits.png.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build/test ] || cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELARIN_SANITIZE=ON >/dev/null
cmake --build build/test -j2 --target velarin-element-shot >/dev/null
stream=${1:-build/sample/element-bits.264}
if [ ! -s "$stream" ]; then
  mkdir -p "$(dirname "$stream")"
  ffmpeg -v error -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v 10 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --keyint 25 --bframes 0 -o "$stream.tmp" --demuxer y4m - 2>/dev/null
  mv "$stream.tmp" "$stream"
fi
mkdir -p docs
# The xcb platform leaves a D-Bus allocation behind at exit; not ours to report.
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  openbox >/dev/null 2>&1 &
  sleep 1
  "$0" "$@"' build/test/tests/velarin-element-shot "$stream" docs/element-bits.png
