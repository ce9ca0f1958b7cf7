# Sourced by the benchmark scripts. make_bench_stream PATH: unless PATH holds
# a stream already, writes there a 10 s x264 720p stream repeated to at least
# 1 GiB (the stream index_bench makes too). make_many_unit_stream PATH: the
# same with 4 slices a picture and access unit delimiters, about 400,000
# units, where the cost of each unit counts more than the bytes.
# make_cavlc_stream PATH: the pictures of make_bench_stream coded with CAVLC.
# make_small_bench_stream PATH: the stream of make_bench_stream repeated to
# 100 MiB only, for figures that must not grow with the stream.
make_bench_stream() {
  make_repeated_stream "$1" 1073741824
}
make_many_unit_stream() {
  make_repeated_stream "$1" 1073741824 --slices 4 --aud
}
make_cavlc_stream() {
  make_repeated_stream "$1" 1073741824 --no-cabac
}
make_small_bench_stream() {
  make_repeated_stream "$1" 104857600
}
make_repeated_stream() {  # PATH BYTES [X264 OPTION...]
  [ -s "$1" ] && return 0
  out=$1
  bytes=$2
  shift 2
  piece="$out.piece"
  ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 250 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet "$@" --demuxer y4m -o "$piece" - 2>/dev/null
  : >"$out.tmp"
  while [ "$(stat -c %s "$out.tmp")" -lt "$bytes" ]; do cat "$piece" >>"$out.tmp"; done
  mv "$out.tmp" "$out"
  rm -f "$piece"
}
