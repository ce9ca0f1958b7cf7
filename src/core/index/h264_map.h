// One NAL unit of the map, and the result of every navigation query: where its
// start code begins, how long the code is, the unit's type and size, and for
// slices the two leading slice-header fields.
#pragma once

#include <cstdint>

namespace velarin {

struct TH264Map {
  int64_t Offset;       // first byte of the start code
  int32_t NALByteIdx;   // start-code length (3 or 4), also the index of the header byte
  int32_t NALUnitType;  // low five bits of the header byte
  // Bytes up to the next start code, start code and header included. 64 bits:
  // a unit may be longer than 2 GiB, and the field fills what would otherwise
  // be padding, so the record stays 32 bytes.
  int64_t NALUnitSize;
  int32_t FirstMBInSlice;  // slices only, else -1
  int32_t SliceType;       // slices only, else -1
};
static_assert(sizeof(TH264Map) == 32, "the map stores one 32-byte record per unit");

// The empty record: all zero, with FirstMBInSlice and SliceType unset (-1).
void ZeroMemoryH264Map(TH264Map& Map);

// Coded slices whose header the indexer peeks: types 1, 2, 5 and 19.
bool IsSliceNALUnitType(int32_t t);
// Units that carry coded picture data: types 1 to 5, 19 and 20.
bool IsVCLNALUnitType(int32_t t);
// slice_type (modulo 5) to the frame type of the lists: 0 I, 1 P, 2 B, 3 SI,
// 4 SP; a negative (unknown) slice_type gives 7.
int32_t SliceTypeToFrameType(int32_t slice_type);

}  // namespace velarin
