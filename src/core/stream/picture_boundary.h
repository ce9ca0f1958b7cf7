// Where one coded picture ends and the next begins: the values of a picture's
// first slice that tell it from the slices of the picture before it, and
// which field pictures pair into one frame.
#pragma once

#include <cstdint>

#include "syntax/dec_ref_pic_marking.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/slice_header.h"

namespace velarin {

struct TSliceKey {
  uint32_t frame_num, pic_parameter_set_id, field_pic_flag, bottom_field_flag, nal_ref_idc, pic_order_cnt_type;
  uint32_t pic_order_cnt_lsb, idr_pic_id;
  int32_t delta_pic_order_cnt_bottom, delta_pic_order_cnt[2];
  uint32_t redundant_pic_cnt;
  uint32_t view_id;        // of an MVC view component; 0 for the base view
  uint32_t dependency_id;  // of an SVC layer representation; 0 for the base layer
  bool IDR;                // IdrPicFlag
  bool MMCO5;              // memory_management_control_operation 5 in its dec_ref_pic_marking
};

// memory_management_control_operation 5 among the marking's operations.
bool HasMMCO5(const Tdec_ref_pic_marking& Marking);

TSliceKey SliceKeyOf(const Tslice_header& Header, uint32_t nal_ref_idc, bool IDR, const Tseq_parameter_set_data& SPS,
                     uint32_t ViewId = 0, uint32_t DependencyId = 0);

// True when the slice Next is the first slice of a new primary picture after
// the picture whose first slice was Open. A redundant slice never is: it
// belongs to the primary picture it repeats.
bool FirstSliceOfNewPicture(const TSliceKey& Open, const TSliceKey& Next);

// True when the picture whose first slice is Next is the second field of the
// frame whose first field began with Previous. PreviousIsSecondField: Previous
// itself completed a pair.
bool SecondFieldOf(const TSliceKey& Previous, bool PreviousIsSecondField, const TSliceKey& Next);

}  // namespace velarin
