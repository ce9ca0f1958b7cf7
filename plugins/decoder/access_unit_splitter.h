// Finds where access units end in an H.264 Annex B byte stream, so that the
// engine hands the decoder whole access units and can say honestly how many
// bytes it took.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeb {

// Length of the first complete access unit of Data, or 0 when the bytes end
// before the next access unit starts (more data is needed). With EndOfStream
// the rest of the data is the last access unit.
//
// Once the current access unit holds a VCL unit, the next one starts at the
// first slice of a new picture (first_mb_in_slice 0), or at the access unit
// delimiter, SEI, SPS, PPS, prefix or subset SPS unit (types 6 to 9, 13 to 18)
// that comes first before that slice; or right after an end of sequence or
// end of stream unit.
size_t FirstAccessUnitLength(const uint8_t* Data, size_t Size, bool EndOfStream);

}  // namespace zeb
