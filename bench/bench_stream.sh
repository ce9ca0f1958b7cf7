# Sourced by the benchmark scripts. make_bench_stream PATH: unless PATH holds
# a stream already, writes there a 10 s x264 720p stream repeated to at least
# 1 GiB (the stream index_bench makes too).
make_bench_stream() {
  [ -s "$1" ] && return 0
  piece="$1.piece"
  ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 250 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet --demuxer y4m -o "$piece" - 2>/dev/null
  : >"$1.tmp"
  while [ "$(stat -c %s "$1.tmp")" -lt 1073741824 ]; do cat "$piece" >>"$1.tmp"; done
  mv "$1.tmp" "$1"
  rm -f "$piece"
}
