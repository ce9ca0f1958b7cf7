#!/bin/sh
# velarin-cli nals --format csv against merely reading the file (cat, and dd
# with 20 MiB blocks), on two streams of at least 1 GiB: the single-slice x264
# stream and the same with 4 slices a picture and access unit delimiters
# (about 400,000 units). Runs alternate in one session from a warm page
# cache; prints the median of nine runs of each and the ratio nals / plain
# read (the faster of the two reads). With a second program (a build of an
# earlier commit) both run side by side.
#
# usage: bench/nals_vs_read.sh [VELARIN_CLI [EARLIER_VELARIN_CLI]]
# Without VELARIN_CLI a release build is made in build/bench; the streams are
# generated with x264 under build/ when absent.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-}
earlier=${2:-}

if [ -z "$cli" ]; then
  cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARIN_TESTS=OFF -DVELARIN_BENCH=ON >/dev/null
  cmake --build "$here/build/bench" -j2 --target velarin-cli >/dev/null
  cli="$here/build/bench/velarin-cli"
fi

. "$here/bench/bench_stream.sh"
single=$here/build/bench_stream.264
many=$here/build/bench_many_units.264
make_bench_stream "$single"
make_many_unit_stream "$many"

seconds() {  # command...: wall seconds of one run, output discarded
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -n | sed -n 5p; }

for stream in "$single" "$many"; do
  cat "$stream" >/dev/null  # into the page cache
  nals="" prev="" cat_="" dd_=""
  for round in 1 2 3 4 5 6 7 8 9; do
    nals="$nals $(seconds "$cli" nals --format csv "$stream")"
    [ -n "$earlier" ] && prev="$prev $(seconds "$earlier" nals --format csv "$stream")"
    cat_="$cat_ $(seconds cat "$stream")"
    dd_="$dd_ $(seconds dd if="$stream" bs=20M status=none)"
  done
  n=$(echo $nals | median)
  c=$(echo $cat_ | median)
  d=$(echo $dd_ | median)
  read=$(echo "if ($c < $d) $c else $d" | bc)
  echo "stream: $stream, $(stat -c %s "$stream") bytes, $("$cli" summary "$stream" | sed -n "s/^NAL units: //p") units"
  echo "  cat: median $c s; dd bs=20M: median $d s"
  echo "  velarin-cli nals --format csv: median $n s; nals / read = $(echo "scale=2; $n / $read" | bc) (target <= 1.2)"
  if [ -n "$earlier" ]; then
    p=$(echo $prev | median)
    echo "  earlier build: median $p s; nals / read = $(echo "scale=2; $p / $read" | bc)"
  fi
done
