// motion_constrained_slice_group_set( ) SEI (payloadType 18): slice groups
// whose inter prediction stays inside the set.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tmotion_constrained_slice_group_set {
  uint32_t num_slice_groups_in_set_minus1;
  uint32_t slice_group_id[kMaxSliceGroups];
  uint32_t exact_sample_value_match_flag;
  uint32_t pan_scan_rect_flag;
  uint32_t pan_scan_rect_id;
};

// slice_group_id is present when the PPS has more than one slice group and is
// Ceil(Log2(num_slice_groups_minus1 + 1)) bits wide. A set larger than the
// record is refused: false, and the message is dropped.
bool Parse_motion_constrained_slice_group_set(TBitStream4& Reader, const Tpic_parameter_set_rbsp& PPS,
                                              Tmotion_constrained_slice_group_set& Record);
void Update_TreeView_motion_constrained_slice_group_set(TSyntaxTree& Tree, TNodeId Parent,
                                                        const Tpic_parameter_set_rbsp& PPS,
                                                        const Tmotion_constrained_slice_group_set& Record);

}  // namespace velarin
