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
  // The slice just taken by the context's model, its whole RBSP and the bit
  // where its data begin. NewPicture when it begins a primary picture.
  void Check(TCheckContext& Context, const uint8_t* Rbsp, int32_t Size, int64_t DataBit, bool NewPicture);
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
