// Picture order count of coded frames and fields, derived as H.264 clause
// 8.2.1 says for the three pic_order_cnt_type values, with the resets of IDR
// pictures and of memory_management_control_operation 5. The derivation keeps
// the state it needs from the previous (reference) picture, so pictures are
// fed one at a time in decode order.
#pragma once

#include <cstdint>

#include "syntax/seq_parameter_set_data.h"

namespace velarin {

// What one picture's first slice says about its order count.
struct TPocInput {
  bool IDR;
  uint32_t nal_ref_idc;
  uint32_t frame_num;
  bool field_pic_flag;
  bool bottom_field_flag;
  uint32_t pic_order_cnt_lsb;
  int32_t delta_pic_order_cnt_bottom;
  int32_t delta_pic_order_cnt[2];
  bool HasMMCO5;  // memory_management_control_operation 5 in its dec_ref_pic_marking
};

struct TPocResult {
  int64_t TopFieldOrderCnt;     // frames and top fields
  int64_t BottomFieldOrderCnt;  // frames and bottom fields
  int64_t PicOrderCnt;          // the smaller of the two for a frame, the field's own for a field
};

class TPicOrderCounter {
 public:
  // The order count of the next picture in decode order under SPS. The values
  // are those before memory_management_control_operation 5 takes effect (what
  // the picture is output by); after such an operation the picture counts as
  // 0 for the pictures that follow.
  TPocResult Next(const Tseq_parameter_set_data& SPS, const TPocInput& Picture);

 private:
  TPocResult Type0(const Tseq_parameter_set_data& SPS, const TPocInput& Picture);
  TPocResult Type1(const Tseq_parameter_set_data& SPS, const TPocInput& Picture, int64_t FrameNumOffset) const;
  static TPocResult Type2(const TPocInput& Picture, int64_t FrameNumOffset);
  int64_t FrameNumOffset(const Tseq_parameter_set_data& SPS, const TPocInput& Picture) const;

  // pic_order_cnt_type 0: of the previous reference picture.
  int64_t FPrevPicOrderCntMsb = 0;
  int64_t FPrevPicOrderCntLsb = 0;
  // pic_order_cnt_type 1 and 2: of the previous picture.
  int64_t FPrevFrameNumOffset = 0;
  uint32_t FPrevFrameNum = 0;
  bool FPrevHadMMCO5 = false;
};

}  // namespace velarin
