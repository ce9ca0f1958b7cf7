// The media-type code a demultiplexer library reports for a stream, chosen
// from the stream's codec.
#pragma once

#include <cstdint>

namespace zeb_demux {

// Codes the viewer knows by name; 0 for a codec outside its table.
int32_t MediaTypeCode(int CodecId);

constexpr int32_t kAvcMediaType = 10;

}  // namespace zeb_demux
