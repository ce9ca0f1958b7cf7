#!/bin/sh
# make_engine_corpus.sh OUT_FOLDER STREAM...: seeds for fuzz_avc_engine, the
# first 64 KiB of each stream behind each of a few mode bytes (picture order,
# FourCC, counting only, piece size).
set -eu
out=$1
shift
mkdir -p "$out"
for stream in "$@"; do
  name=$(basename "$stream")
  for mode in 0 1 2 5 24 57; do
    { printf "\\$(printf '%03o' "$mode")"; head -c 65536 "$stream"; } >"$out/$name.$mode"
  done
done
