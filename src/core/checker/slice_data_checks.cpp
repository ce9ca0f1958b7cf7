#include "checker/slice_data_checks.h"

#include <string>

namespace velarin {

void TSliceDataChecks::Check(TCheckContext& Context, const TSliceDataJob& Job) {
  const TSliceContext& slice = Job.Slice();
  const TSliceData& data = Job.Data();
  const int64_t Offset = Job.Offset, Frame = Job.Frame;
  if (Job.NewPicture) {
    ClosePicture(Context);
    FPictureOffset = Offset;
    FPictureFrame = Frame;
    FCoverageKnown = true;
  }
  if (data.Failed) {
    const TSliceDataError& e = data.Error;
    Context.ReportAt(TCheckGroup::SliceData, TCheckType::Error, e.Clause.c_str(),
                     "slice data: " + e.Reason + " (macroblock " + std::to_string(e.mb_addr) + ", bit " +
                         std::to_string(e.bit) + " of the unit)",
                     Offset, Frame);
    FCoverageKnown = false;
    return;
  }
  if (data.AlignmentOnes && FAlignmentOnes++ == 0) {
    FAlignmentOnesOffset = Offset;
    FAlignmentOnesFrame = Frame;
  }
  // Redundant slices code their picture's macroblocks again by design.
  if (slice.Header.redundant_pic_cnt != 0) return;
  for (const TMacroblock& mb : data.Macroblocks) {
    const size_t addr = static_cast<size_t>(mb.mb_addr);
    if (addr >= FCoded.size()) FCoded.resize(addr + 1, 0);
    if (FCoded[addr] < 255) ++FCoded[addr];
  }
  FPictureSize = data.PicSizeInMbs;
}

void TSliceDataChecks::ClosePicture(TCheckContext& Context) {
  if (FPictureOffset >= 0 && FCoverageKnown) {
    int64_t twice = -1;
    int64_t missing = -1;
    int64_t missingCount = 0;
    for (int64_t i = 0; i < FPictureSize; ++i) {
      const uint8_t n = static_cast<size_t>(i) < FCoded.size() ? FCoded[static_cast<size_t>(i)] : 0;
      if (n > 1 && twice < 0) twice = i;
      if (n == 0 && missingCount++ == 0) missing = i;
    }
    if (twice >= 0)
      Context.ReportAt(TCheckGroup::SliceData, TCheckType::Error, "7.4.3",
                       "macroblock " + std::to_string(twice) + " is coded by more than one slice of the picture",
                       FPictureOffset, FPictureFrame);
    if (missingCount > 0)
      Context.ReportAt(TCheckGroup::SliceData, TCheckType::Error, "7.4.3",
                       "the picture's slices leave " + std::to_string(missingCount) +
                           " macroblocks uncoded, the first at address " + std::to_string(missing),
                       FPictureOffset, FPictureFrame);
  }
  FCoded.clear();
  FPictureOffset = -1;
}

void TSliceDataChecks::Finish(TCheckContext& Context) {
  ClosePicture(Context);
  // An encoder's habit rather than damage: said once for the stream.
  if (FAlignmentOnes > 0)
    Context.ReportAt(TCheckGroup::SliceData, TCheckType::Warning, "7.4.2.11",
                     std::to_string(FAlignmentOnes) +
                         " CABAC slices, this the first, have 1 bits where rbsp_alignment_zero_bit belong after "
                         "the rbsp_stop_one_bit (decoders do not read them)",
                     FAlignmentOnesOffset, FAlignmentOnesFrame);
}

}  // namespace velarin
