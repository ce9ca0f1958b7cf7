#!/usr/bin/env bash
# The overlays of the README, drawn by velarin-cli snapshot --overlay over a B
# picture of a 12-frame x264 stream made on first use, grey so that the
# colours stand out (or of STREAM, unit INDEX): docs/overlay-types-mv.png,
# docs/overlay-qp.png, docs/overlay-bits.png.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build/test ] || cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELARIN_SANITIZE=ON >/dev/null
cmake --build build/test -j2 --target velarin-cli zeb_val_avc >/dev/null
stream=${1:-build/sample/overlays.264}
if [ ! -s "$stream" ]; then
  mkdir -p "$(dirname "$stream")"
  ffmpeg -v error -f lavfi -i testsrc2=size=352x288:rate=25 -vf hue=s=0 -frames:v 12 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --keyint 12 --bframes 3 --b-pyramid normal --direct auto --partitions all -o "$stream.tmp" \
      --demuxer y4m - 2>/dev/null
  mv "$stream.tmp" "$stream"
fi
# By default the first B slice: the fourth coded slice of that stream.
index=${2:-$(build/test/velarin-cli nals "$stream" --format csv | awk -F, 'NR > 1 && /B Slice/ { print NR - 2; exit }')}
mkdir -p docs
build/test/velarin-cli snapshot "$stream" --index "$index" docs/overlay-types-mv.png --overlay grid,types,mv
build/test/velarin-cli snapshot "$stream" --index "$index" docs/overlay-qp.png --overlay grid,qp
build/test/velarin-cli snapshot "$stream" --index "$index" docs/overlay-bits.png --overlay grid,bits
