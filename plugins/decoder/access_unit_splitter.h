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
// end of stream unit. An access unit delimiter always starts an access unit,
// also after units without a picture, so that a run of delimiters is a run of
// access units rather than one of unbounded size.
size_t FirstAccessUnitLength(const uint8_t* Data, size_t Size, bool EndOfStream);

struct TUnitSpan {
  size_t Offset;  // of its start code
  size_t Length;  // up to the next start code or the end of the data
  uint8_t Type;
};

// Calls Visit for each NAL unit of an access unit, in order; bytes before
// the first start code belong to no unit.
template <typename TVisit>
void ForEachUnit(const uint8_t* Data, size_t Size, TVisit Visit);

bool IsVCL(uint8_t NALUnitType);

// The start of the next start code at or after From, or Size.
size_t NextStartCode(const uint8_t* Data, size_t Size, size_t From);

template <typename TVisit>
void ForEachUnit(const uint8_t* Data, size_t Size, TVisit Visit) {
  for (size_t at = NextStartCode(Data, Size, 0); at < Size;) {
    size_t header = at + 2;
    while (header < Size && Data[header] == 0) ++header;
    ++header;  // past the 0x01
    const size_t next = header < Size ? NextStartCode(Data, Size, header) : Size;
    if (header < Size) Visit(TUnitSpan{at, next - at, static_cast<uint8_t>(Data[header] & 0x1F)});
    at = next;
  }
}

}  // namespace zeb
