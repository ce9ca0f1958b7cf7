#!/usr/bin/env bash
# Screenshots of the frame graph and the GOP graph of a stream (by default a
# 300-frame x264 stream made on first use), on a virtual X display:
# docs/graph-frames.png and docs/graph-gops.png; the same stream's CPB buffer
# graph on its level's assumed buffer (docs/graph-cpb-assumed.png); and the
# bitrate, CPB buffer and QP graphs of a 300-frame x264 stream with a NAL HRD
# (docs/graph-bitrate.png, docs/graph-cpb.png, docs/graph-qp.png).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build/test ] || cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELARIN_SANITIZE=ON >/dev/null
cmake --build build/test -j2 --target velarin-graph-shot >/dev/null
stream=${1:-build/sample/graph.264}
if [ ! -s "$stream" ]; then
  mkdir -p "$(dirname "$stream")"
  ffmpeg -v error -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v 300 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --keyint 25 --bframes 2 --slices 2 --aud -o "$stream.tmp" --demuxer y4m - 2>/dev/null
  mv "$stream.tmp" "$stream"
fi
hrd=build/sample/graph-hrd.264
if [ ! -s "$hrd" ]; then
  mkdir -p "$(dirname "$hrd")"
  ffmpeg -v error -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v 300 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --keyint 50 --bframes 2 --bitrate 500 --vbv-maxrate 700 --vbv-bufsize 1000 --nal-hrd vbr \
      -o "$hrd.tmp" --demuxer y4m - 2>/dev/null
  mv "$hrd.tmp" "$hrd"
fi
mkdir -p docs
# The xcb platform leaves a D-Bus allocation behind at exit; not ours to report.
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build/test/tests/velarin-graph-shot "$stream" docs "$hrd"
