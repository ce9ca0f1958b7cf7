#include "stream/picture_boundary.h"

#include <algorithm>

namespace velarin {

bool HasMMCO5(const Tdec_ref_pic_marking& Marking) {
  if (Marking.adaptive_ref_pic_marking_mode_flag == 0) return false;
  const uint32_t n = std::min(Marking.Count, kMaxMemoryManagementOperations);
  return std::find(Marking.memory_management_control_operation, Marking.memory_management_control_operation + n, 5u) !=
         Marking.memory_management_control_operation + n;
}

TSliceKey SliceKeyOf(const Tslice_header& Header, uint32_t nal_ref_idc, bool IDR, const Tseq_parameter_set_data& SPS,
                     uint32_t ViewId, uint32_t DependencyId) {
  const Tslice_header& h = Header;
  return TSliceKey{h.frame_num,
                   h.pic_parameter_set_id,
                   h.field_pic_flag,
                   h.bottom_field_flag,
                   nal_ref_idc,
                   SPS.pic_order_cnt_type,
                   h.pic_order_cnt_lsb,
                   h.idr_pic_id,
                   h.delta_pic_order_cnt_bottom,
                   {h.delta_pic_order_cnt[0], h.delta_pic_order_cnt[1]},
                   h.redundant_pic_cnt,
                   ViewId,
                   DependencyId,
                   IDR,
                   nal_ref_idc != 0 && !IDR && HasMMCO5(h.dec_ref_pic_marking)};
}

bool FirstSliceOfNewPicture(const TSliceKey& a, const TSliceKey& b) {
  if (b.redundant_pic_cnt > 0) return false;
  // Another view component or layer representation is another coded picture.
  if (a.view_id != b.view_id || a.dependency_id != b.dependency_id) return true;
  // Every slice of a picture carries the same dec_ref_pic_marking.
  if (a.MMCO5 != b.MMCO5) return true;
  if (a.frame_num != b.frame_num || a.pic_parameter_set_id != b.pic_parameter_set_id ||
      a.field_pic_flag != b.field_pic_flag || (a.field_pic_flag != 0 && a.bottom_field_flag != b.bottom_field_flag) ||
      (a.nal_ref_idc == 0) != (b.nal_ref_idc == 0) || a.IDR != b.IDR || (a.IDR && a.idr_pic_id != b.idr_pic_id))
    return true;
  if (a.pic_order_cnt_type != b.pic_order_cnt_type) return false;
  if (b.pic_order_cnt_type == 0)
    return a.pic_order_cnt_lsb != b.pic_order_cnt_lsb || a.delta_pic_order_cnt_bottom != b.delta_pic_order_cnt_bottom;
  if (b.pic_order_cnt_type == 1)
    return a.delta_pic_order_cnt[0] != b.delta_pic_order_cnt[0] || a.delta_pic_order_cnt[1] != b.delta_pic_order_cnt[1];
  return false;
}

bool SecondFieldOf(const TSliceKey& Previous, bool PreviousIsSecondField, const TSliceKey& Next) {
  if (Previous.field_pic_flag == 0 || Next.field_pic_flag == 0 || PreviousIsSecondField) return false;
  if (Previous.bottom_field_flag == Next.bottom_field_flag) return false;
  // A field that is an IDR picture or holds operation 5 begins a frame of its own.
  if (Next.IDR || Next.MMCO5) return false;
  // After operation 5 a field's frame_num counts as 0.
  return (Previous.MMCO5 ? 0 : Previous.frame_num) == Next.frame_num;
}

}  // namespace velarin
