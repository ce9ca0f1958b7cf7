/*
 * Classifies NAL unit types and maps a slice_type onto the frame type the frame lists use.
 */
#include "index/h264_map.h"

namespace velarin {

void ZeroMemoryH264Map(TH264Map& Map) { Map = TH264Map{0, 0, 0, 0, -1, -1}; }

bool IsSliceNALUnitType(int32_t t) { return t == 1 || t == 2 || t == 5 || t == 19; }

bool IsVCLNALUnitType(int32_t t) { return (t >= 1 && t <= 5) || t == 19 || t == 20; }

int32_t SliceTypeToFrameType(int32_t slice_type) {
  // Indexed by slice_type % 5: P, B, I, SP, SI.
  static constexpr int32_t kFrameTypeOfSliceType[5] = {1, 2, 0, 4, 3};
  if (slice_type < 0) return 7;
  return kFrameTypeOfSliceType[slice_type % 5];
}

}  // namespace velarin
