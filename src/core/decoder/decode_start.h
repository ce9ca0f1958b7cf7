// Where decoding must begin to show the picture of one access unit: the
// nearest IDR picture or recovery point at or before it, with the sequence
// and picture parameter sets that precede that point.
#pragma once

#include <cstdint>
#include <vector>

namespace velarin {

class TReadOnlyFile;

struct TDecodeStart {
  int64_t Offset = 0;                  // the IDR slice or recovery point SEI unit (start code included)
  // The nearest SPS before Offset and every PPS from it to Offset (at least
  // the nearest one), start codes included.
  std::vector<uint8_t> ParameterSets;
};

// The offset of the first coded slice (types 1 to 5) at or after Offset, or
// -1 when the file has none within MaxDistance bytes.
int64_t FindPictureSlice(const TReadOnlyFile& File, int64_t Offset, int64_t MaxDistance);

// The decoding start for the picture whose slice is at Slice, searched back
// no further than Floor: an IDR picture's first slice, or an SEI unit holding
// a recovery point. False when there is none between Floor and Slice. When
// Floor is 0 and nothing is found, the stream's start is the decoding start.
bool FindDecodeStart(const TReadOnlyFile& File, int64_t Slice, int64_t Floor, TDecodeStart& Start);

}  // namespace velarin
