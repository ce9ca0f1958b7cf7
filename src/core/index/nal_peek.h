// The slice-header peek made for every unit a scan finds: the unit type from
// the header byte, and for coded slices first_mb_in_slice and slice_type, the
// two ue(v) codes at the start of the slice header.
#pragma once

#include <cstdint>

#include "index/h264_map.h"

namespace velarin {

// The peek reads at most this many bytes after the header byte.
constexpr int32_t kSlicePeekBytes = 20;

// Sets Map.NALUnitType from HeaderByte. For slice types it unescapes up to
// kSlicePeekBytes of the PayloadSize bytes at Payload (the unit's own bytes after
// its header) and reads the two codes; with no payload byte at all they stay -1.
// Works on a buffer of its own, so the indexer and the direct scans may peek at
// the same time.
void ProcessNAL(uint8_t HeaderByte, const uint8_t* Payload, int64_t PayloadSize, TH264Map& Map);

}  // namespace velarin
