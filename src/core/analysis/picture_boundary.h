// Where one primary coded picture ends and the next begins (H.264 7.4.1.2.4):
// the first-slice values that differ between the two.
#pragma once

#include <cstdint>

namespace velarin {

struct TSliceKey {
  uint32_t frame_num, pic_parameter_set_id, field_pic_flag, bottom_field_flag, nal_ref_idc, pic_order_cnt_type;
  uint32_t pic_order_cnt_lsb, idr_pic_id;
  int32_t delta_pic_order_cnt_bottom, delta_pic_order_cnt[2];
  bool IDR;
};

// True when the slice b begins a new primary picture after the picture whose first slice was a.
bool FirstSliceOfNewPicture(const TSliceKey& a, const TSliceKey& b);

}  // namespace velarin
