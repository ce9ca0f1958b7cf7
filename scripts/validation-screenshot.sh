#!/usr/bin/env bash
# A screenshot of the "Media Validation" window after a run over a stream (by
# default a 60-frame x264 stream made on first use), on a virtual X display:
# docs/validation-window.png. The modules come from MODULES_DIR, by default
# the program's folder when it holds Halvern.zebl, else the tests' stand-in
# module (which sends the report types FAKE_CALVEX_REPORTS names).
# Usage: scripts/validation-screenshot.sh [STREAM [MODULES_DIR]]
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build/test ] || cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELARIN_SANITIZE=ON >/dev/null
cmake --build build/test -j2 --target velarin-validation-shot fake_halvern >/dev/null
stream=${1:-build/sample/validation.264}
if [ ! -s "$stream" ]; then
  mkdir -p "$(dirname "$stream")"
  ffmpeg -v error -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v 60 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --keyint 25 --bframes 3 -o "$stream.tmp" --demuxer y4m - 2>/dev/null
  mv "$stream.tmp" "$stream"
fi
modules=${2:-}
if [ -z "$modules" ]; then
  if [ -f build/test/Halvern.zebl ]; then modules=build/test; else modules=build/test/fake_modules/halvern; fi
fi
mkdir -p docs
# The xcb platform leaves a D-Bus allocation behind at exit; not ours to report.
FAKE_CALVEX_REPORTS=${FAKE_CALVEX_REPORTS:-1121231121} ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x800x24" build/test/tests/velarin-validation-shot "$(realpath "$stream")" \
  "$(realpath "$modules")" docs
