// slice_type at the start of a slice payload, and its names for the NAL list.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"

namespace velarin {

// Reads first_mb_in_slice (discarded) and slice_type.
bool Parse_slice_type(TBitStream4& Reader, uint32_t& slice_type);
// "P Slice", "B Slice", "I Slice", "SP Slice", "SI Slice" by slice_type mod 5.
const char* GetSliceTypeName(uint32_t slice_type);

}  // namespace velarin
