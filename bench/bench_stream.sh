# Sourced by the benchmark scripts. make_bench_stream PATH: unless PATH holds
# a stream already, writes there a 10 s x264 720p stream repeated to at least
# 1 GiB (the stream index_bench makes too). make_many_unit_stream PATH: the
# same with 4 slices a picture and access unit delimiters, about 400,000
# units, where the cost of each unit counts more than the bytes.
make_bench_stream() {
  make_repeated_stream "$1"
}
make_many_unit_stream() {
  make_repeated_stream "$1" --slices 4 --aud
}
make_repeated_stream() {  # PATH [X264 OPTION...]
  [ -s "$1" ] && return 0
  out=$1
  shift
  piece="$out.piece"
  ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 250 -pix_fmt yuv420p -f yuv4mpegpipe - |
    x264 --quiet "$@" --demuxer y4m -o "$piece" - 2>/dev/null
  : >"$out.tmp"
  while [ "$(stat -c %s "$out.tmp")" -lt 1073741824 ]; do cat "$piece" >>"$out.tmp"; done
  mv "$out.tmp" "$out"
  rm -f "$piece"
}
