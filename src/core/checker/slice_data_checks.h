// Slice data checks: every slice reads to the end H.264 gives it (CAVLC to
// rbsp_slice_trailing_bits, CABAC to end_of_slice_flag 1 and the trailing
// bits), its values lie in their ranges, and the slices of a primary picture
// code each macroblock exactly once.
#pragma once

#include <cstdint>
#include <vector>

#include "checker/check_context.h"
#include "slice_data/slice_data.h"

namespace velarin {

class TSliceDataChecks {
 public:
  // The slice the context's model took last, whose unit is at Offset in
  // picture Frame: Input holds its whole RBSP (with those of partitions B and
  // C of a partition A) and the bit where its data begin. NewPicture when it
  // begins a primary picture.
  void Check(TCheckContext& Context, TSliceDataInput& Input, bool NewPicture, int64_t Offset, int64_t Frame);
  // After the last unit: the last picture's coverage.
  void Finish(TCheckContext& Context);

 private:
  void ClosePicture(TCheckContext& Context);

  TSliceData FData;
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
