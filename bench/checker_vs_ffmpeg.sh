#!/bin/sh
# The Halvern conformance checker over a stream of at least 1 GiB against
# ffmpeg decoding the same file on one thread with every error check on
# (-threads 1 -err_detect +crccheck+bitstream+buffer+explode, frames to the
# null muxer), from a warm page cache, in two parts:
# - its header groups (all but decode and slice data, mask 0x7F) through the
#   validation host, against ffmpeg and against indexing the stream
#   (velarin-cli nals); the checker and the indexing run three times each,
#   alternating, and their medians count: ffmpeg / checker (target >= 10) and
#   checker / nals (target <= 3);
# - `velarin-cli validate` with its default groups, where the slice data group
#   reads every macroblock of every slice, once: its wall and CPU (user +
#   system) times over ffmpeg's (target <= 0.5).
# ffmpeg, minutes on 1 GiB, runs once.
#
# usage: bench/checker_vs_ffmpeg.sh [STREAM]
# Without STREAM the stream of index_bench is used (build/bench_stream.264,
# generated with x264 when absent). A release build is made in build/bench.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
stream=${1:-$here/build/bench_stream.264}

cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARIN_TESTS=OFF -DVELARIN_BENCH=ON >/dev/null
cmake --build "$here/build/bench" -j2 --target velarin-cli Halvern checker_bench >/dev/null
cli="$here/build/bench/velarin-cli"
checker="$here/build/bench/bench/checker_bench"
headers=0x7F

. "$here/bench/bench_stream.sh"
make_bench_stream "$stream"

# One run: "wall cpu", output discarded.
run() {
  /usr/bin/time -f "%e %U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{ print $1, $2 + $3 }'
}
seconds() { run "$@" | cut -d' ' -f1; }
median() { tr ' ' '\n' | grep . | sort -n | sed -n 2p; }
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

cat "$stream" >/dev/null  # into the page cache
echo "stream: $stream, $(stat -L -c %s "$stream") bytes; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "checker, header groups: $("$checker" "$stream" "$headers")"
checks="" nals=""
for round in 1 2 3; do
  checks="$checks $(seconds "$checker" "$stream" "$headers")"
  nals="$nals $(seconds "$cli" nals "$stream")"
done
c=$(echo $checks | median)
n=$(echo $nals | median)
# A status other than 0 (errors reported) leaves a line before the times: the last counts.
validate=$(run "$cli" validate "$stream")
vw=${validate% *} vc=${validate#* }
ffmpeg=$(run ffmpeg -nostdin -v error -threads 1 -err_detect +crccheck+bitstream+buffer+explode -i "$stream" -f null -)
fw=${ffmpeg% *} fc=${ffmpeg#* }
echo "checker (Halvern.zebl, header groups): median $c s; velarin-cli nals: median $n s"
echo "velarin-cli validate (default groups, slice data included): wall $vw s, cpu $vc s"
echo "ffmpeg -threads 1 -err_detect ... -f null: wall $fw s, cpu $fc s"
echo "ffmpeg / checker = $(ratio "$fw" "$c") (target >= 10)"
echo "checker / nals = $(ratio "$c" "$n") (target <= 3)"
echo "validate / ffmpeg: wall $(ratio "$vw" "$fw"), cpu $(ratio "$vc" "$fc") (target <= 0.5)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
