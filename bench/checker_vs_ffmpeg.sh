#!/bin/sh
# The Halvern conformance checker (its default check groups: all but the decode check)
# over a stream of at least 1 GiB, against ffmpeg decoding the same file with
# every error check on (-err_detect +crccheck+bitstream+buffer+explode, frames
# to the null muxer) and against indexing it (velarin-cli nals), from a warm
# page cache. The checker and the indexing run three times each, alternating,
# and their medians count; ffmpeg, minutes on 1 GiB, runs once. Prints the
# times and the ratios ffmpeg / checker (target >= 10) and checker / nals
# (target <= 3).
#
# usage: bench/checker_vs_ffmpeg.sh [STREAM]
# Without STREAM the stream of index_bench is used (build/bench_stream.264,
# generated with x264 when absent). A release build is made in build/bench.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
stream=${1:-$here/build/bench_stream.264}

cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARIN_TESTS=OFF -DVELARIN_BENCH=ON >/dev/null
cmake --build "$here/build/bench" -j2 --target velarin-cli checker_bench >/dev/null
cli="$here/build/bench/velarin-cli"
checker="$here/build/bench/bench/checker_bench"

. "$here/bench/bench_stream.sh"
make_bench_stream "$stream"

seconds() {  # command...: wall seconds of one run, output discarded
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { tr ' ' '\n' | grep . | sort -n | sed -n 2p; }

cat "$stream" >/dev/null  # into the page cache
echo "stream: $stream, $(stat -c %s "$stream") bytes"
echo "checker: $("$checker" "$stream")"
checks="" nals=""
for round in 1 2 3; do
  checks="$checks $(seconds "$checker" "$stream")"
  nals="$nals $(seconds "$cli" nals "$stream")"
done
c=$(echo $checks | median)
n=$(echo $nals | median)
f=$(seconds ffmpeg -nostdin -v error -err_detect +crccheck+bitstream+buffer+explode -i "$stream" -f null -)
echo "checker (Halvern.zebl, all groups): median $c s; velarin-cli nals: median $n s; ffmpeg -err_detect ... -f null: $f s"
echo "ffmpeg / checker = $(echo "scale=2; $f / $c" | bc) (target >= 10)"
echo "checker / nals = $(echo "scale=2; $c / $n" | bc) (target <= 3)"
