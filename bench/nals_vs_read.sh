#!/bin/sh
# velarin-cli nals --format csv of a stream of at least 1 GiB, against merely
# reading the file (cat, and dd with 20 MiB blocks), alternating in one run
# from a warm page cache. Prints the median of nine runs of each and the ratio
# nals / plain read (the faster of the two reads).
#
# usage: bench/nals_vs_read.sh [STREAM] [VELARIN_CLI]
# Without STREAM the stream of index_bench is used (build/bench_stream.264,
# generated with x264 when absent); without VELARIN_CLI a release build is made
# in build/bench.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
stream=${1:-$here/build/bench_stream.264}
cli=${2:-}

if [ -z "$cli" ]; then
  cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARIN_TESTS=OFF -DVELARIN_BENCH=ON >/dev/null
  cmake --build "$here/build/bench" -j2 --target velarin-cli >/dev/null
  cli="$here/build/bench/velarin-cli"
fi

. "$here/bench/bench_stream.sh"
make_bench_stream "$stream"

seconds() {  # command...: wall seconds of one run, output discarded
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -n | sed -n 5p; }

cat "$stream" >/dev/null  # into the page cache
nals="" cat_="" dd_=""
for round in 1 2 3 4 5 6 7 8 9; do
  nals="$nals $(seconds "$cli" nals --format csv "$stream")"
  cat_="$cat_ $(seconds cat "$stream")"
  dd_="$dd_ $(seconds dd if="$stream" bs=20M status=none)"
done
n=$(echo $nals | median)
c=$(echo $cat_ | median)
d=$(echo $dd_ | median)
read=$(echo "if ($c < $d) $c else $d" | bc)
echo "stream: $stream, $(stat -c %s "$stream") bytes"
echo "velarin-cli nals --format csv: median $n s; cat: median $c s; dd bs=20M: median $d s"
echo "nals / read = $(echo "scale=2; $n / $read" | bc) (target <= 1.5)"
