// The first three elements of every slice header, coded slice and coded slice
// extension alike: where the slice begins and which PPS it names, read without
// the parameter sets the rest of the header needs.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"

namespace velarin {

struct TSliceIds {
  uint32_t first_mb_in_slice = 0;
  uint32_t slice_type = 0;
  uint32_t pic_parameter_set_id = 0;
};

// Reads them from Reader's position (the byte after the NAL unit header and
// its extension); false when the data end before pic_parameter_set_id, and
// then Ids holds what the reader gave.
bool PeekSliceIds(TBitStream4 Reader, TSliceIds& Ids);
// The same from the bytes of a slice's payload.
bool PeekSliceIds(const uint8_t* Payload, int32_t Size, TSliceIds& Ids);

}  // namespace velarin
