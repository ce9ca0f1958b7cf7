#include "analysis/picture_boundary.h"

namespace velarin {

bool FirstSliceOfNewPicture(const TSliceKey& a, const TSliceKey& b) {
  if (a.frame_num != b.frame_num || a.pic_parameter_set_id != b.pic_parameter_set_id ||
      a.field_pic_flag != b.field_pic_flag || a.bottom_field_flag != b.bottom_field_flag ||
      (a.nal_ref_idc == 0) != (b.nal_ref_idc == 0) || a.IDR != b.IDR || (a.IDR && a.idr_pic_id != b.idr_pic_id))
    return true;
  if (b.pic_order_cnt_type == 0)
    return a.pic_order_cnt_lsb != b.pic_order_cnt_lsb || a.delta_pic_order_cnt_bottom != b.delta_pic_order_cnt_bottom;
  if (b.pic_order_cnt_type == 1)
    return a.delta_pic_order_cnt[0] != b.delta_pic_order_cnt[0] || a.delta_pic_order_cnt[1] != b.delta_pic_order_cnt[1];
  return false;
}

}  // namespace velarin
