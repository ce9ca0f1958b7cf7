// Random bytes as the head of a Matroska file: the track-number reader of the
// demultiplexer libraries walks element sizes taken from the data and must
// stay inside it, whatever the sizes claim.
#include <cstdint>
#include <cstring>
#include <vector>

#include "matroska_tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so any read past the end is caught.
  std::vector<uint8_t> head(data, data + size);
  const std::vector<int64_t> numbers = zeb_demux::MatroskaTrackNumbers(head.data(), head.size());
  // Every entry needs at least its two header bytes.
  if (numbers.size() > size / 2) __builtin_trap();
  return 0;
}
