// Slice header checks (H.264 7.4.3 and the profiles of Annex A):
// first_mb_in_slice, the slice types an IDR picture and the profile allow,
// frame_num at IDR pictures and its gaps, idr_pic_id of consecutive IDR
// pictures, the reference index counts, QP, deblocking and redundant_pic_cnt.
#pragma once

#include <cstdint>

#include "checker/check_context.h"

namespace velarin {

class TSliceHeaderChecks {
 public:
  // One slice of a primary or redundant picture; NewPicture when it begins a
  // primary picture. Call after the context's picture state is updated.
  void Check(TCheckContext& Context, const Tslice_header& Slice, const Tseq_parameter_set_data& SPS,
             const Tpic_parameter_set_rbsp& PPS, bool NewPicture);
  // Slice data partitions B and C (types 3 and 4) and A (type 2) against the profile.
  void CheckPartition(TCheckContext& Context, const Tseq_parameter_set_data* SPS);

 private:
  void CheckFrameNum(TCheckContext& Context, const Tslice_header& Slice, const Tseq_parameter_set_data& SPS);

  bool FHaveReference = false;  // a reference picture was seen: PrevRefFrameNum is known
  uint32_t FPrevRefFrameNum = 0;
  bool FPreviousIDR = false;  // the previous primary picture was an IDR picture
  uint32_t FPreviousIdrPicId = 0;
};

}  // namespace velarin
