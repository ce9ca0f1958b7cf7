#!/usr/bin/env bash
# Every macroblock of a 1 GiB 720p x264 stream parsed by the slice data reader
# (`velarin-cli timeline --format csv`: each picture's intra, inter, skipped
# and direct macroblocks and their average QP, so the walk reads every slice
# whole) against `ffmpeg -threads 1 -f null` decoding the same file, in the
# same run, from a warm page cache: once on the CABAC stream with B-frames of
# index_bench (build/bench_stream.264) and once on the same pictures coded
# with CAVLC (build/bench_stream_cavlc.264). ffmpeg takes minutes on 1 GiB, so
# each program runs once. Prints the wall and CPU (user + system) times and
# their ratios velarin-cli / ffmpeg (target <= 0.5), and the peak resident
# memory of the timeline on the 1 GiB stream beside the same pictures
# repeated to 100 MiB (build/bench_stream_100m.264): the walk holds the
# records of the few slices its workers read, so it must not grow with the
# stream. The slices are read on one thread per processor: the wall ratio
# counts the elapsed time, the CPU ratio the work.
# Streams missing are generated with x264; a release build is made in build/bench.
# usage: bench/mbs_vs_ffmpeg.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARIN_TESTS=OFF -DVELARIN_BENCH=ON >/dev/null
cmake --build build/bench -j2 --target velarin-cli >/dev/null
cli=build/bench/velarin-cli

. bench/bench_stream.sh
cabac=build/bench_stream.264
cavlc=build/bench_stream_cavlc.264
small=build/bench_stream_100m.264
make_bench_stream "$cabac"
make_cavlc_stream "$cavlc"
make_small_bench_stream "$small"

# One run: "wall cpu peak_kib".
run() {
  /usr/bin/time -f "%e %U %S %M" "$@" 2>&1 >/dev/null | tail -1 | awk '{ print $1, $2 + $3, $4 }'
}
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for stream in "$cabac" "$cavlc"; do
  cat "$stream" >/dev/null  # into the page cache
  read -r ow oc orss <<<"$(run "$cli" timeline "$stream" --format csv)"
  read -r fw fc frss <<<"$(run ffmpeg -nostdin -v error -threads 1 -i "$stream" -f null -)"
  echo "$stream: $(($(stat -c %s "$stream") / 1048576)) MiB"
  echo "  velarin-cli timeline --format csv: wall $ow s, cpu $oc s, peak RSS $((orss / 1024)) MiB"
  echo "  ffmpeg -threads 1 -f null:         wall $fw s, cpu $fc s, peak RSS $((frss / 1024)) MiB"
  echo "  velarin-cli / ffmpeg: wall $(ratio "$ow" "$fw"), cpu $(ratio "$oc" "$fc") (target <= 0.5)"
  if [ "$stream" = "$cabac" ]; then big_rss=$orss; fi
done
cat "$small" >/dev/null
read -r sw sc srss <<<"$(run "$cli" timeline "$small" --format csv)"
echo "$small: $(($(stat -c %s "$small") / 1048576)) MiB: timeline wall $sw s, cpu $sc s, peak RSS $((srss / 1024)) MiB" \
  "(the 1 GiB stream's: $((big_rss / 1024)) MiB)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
