#!/usr/bin/env bash
# Screenshots of the main window as a first start lays it out, the SPS of a
# stream selected with its tree open and the frame graph and the picture
# table docked, on a 1280x800 virtual screen and on a 1600x1000 one at 150 %
# (QT_SCALE_FACTOR=1.5): docs/workspace-1280x800.png and
# docs/workspace-1600x1000-150.png. STREAM defaults to a 60-frame x264 stream
# with a VUI made on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build/test ] || cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELARIN_SANITIZE=ON >/dev/null
cmake --build build/test -j2 --target velarin-workspace-shot >/dev/null
stream=${1:-build/sample/workspace.264}
if [ ! -s "$stream" ]; then
  mkdir -p "$(dirname "$stream")"
  ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 60 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --keyint 25 --bframes 3 --colorprim bt709 --transfer bt709 --colormatrix bt709 --sar 1:1 \
      --nal-hrd vbr --vbv-maxrate 4000 --vbv-bufsize 8000 --bitrate 3000 -o "$stream.tmp" --demuxer y4m - 2>/dev/null
  mv "$stream.tmp" "$stream"
fi
mkdir -p docs
shot() {  # SCREEN SCALE OUT
  # The xcb platform leaves a D-Bus allocation behind at exit; not ours to report.
  ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$2 xvfb-run -a -s "-screen 0 $1x24" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 1
    "$0" "$@"' build/test/tests/velarin-workspace-shot "$stream" "$3"
}
shot 1280x800 1 docs/workspace-1280x800.png
shot 1600x1000 1.5 docs/workspace-1600x1000-150.png
