// Slice data checks: every slice reads to the end H.264 gives it (CAVLC to
// rbsp_slice_trailing_bits, CABAC to end_of_slice_flag 1 and the trailing
// bits), its values lie in their ranges, and the slices of a primary picture
// code each macroblock exactly once.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/slice_data_workers.h"
#include "checker/check_context.h"

namespace velarin {

class TSliceDataChecks {
 public:
  // A slice read whole, in stream order: its unit is at Job.Offset in
  // picture Job.Frame, and begins a primary picture when Job.NewPicture.
  void Check(TCheckContext& Context, const TSliceDataJob& Job);
  // After the last unit: the last picture's coverage.
  void Finish(TCheckContext& Context);

 private:
  void ClosePicture(TCheckContext& Context);

  // Per macroblock address of the open picture: how many slices coded it.
  std::vector<uint8_t> FCoded;
  int64_t FPictureOffset = -1;
  int64_t FPictureFrame = 0;
  int64_t FPictureSize = 0;  // PicSizeInMbs
  bool FCoverageKnown = false;  // every slice of the picture was read to its end
  int64_t FAlignmentOnes = 0;   // slices with 1 bits among their alignment bits
  int64_t FAlignmentOnesOffset = 0;
  int64_t FAlignmentOnesFrame = 0;
};

}  // namespace velarin
