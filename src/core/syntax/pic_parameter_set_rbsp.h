// pic_parameter_set_rbsp( ) (nal_unit_type 8). Parsing needs the governing
// SPS's chroma_format_idc, which sets the number of scaling-list flags.
#pragma once

#include <cstdint>

#include "syntax/scaling_list.h"

namespace velarin {

// num_slice_groups_minus1 is 0..7; pic_size_in_map_units_minus1 indexes slice_group_id.
constexpr uint32_t kMaxSliceGroups = 8;
constexpr uint32_t kMaxSliceGroupIds = 32768;
constexpr int kPicScalingListCapacity = 32;

struct Tpic_parameter_set_rbsp {
  uint32_t pic_parameter_set_id;
  uint32_t seq_parameter_set_id;
  uint32_t entropy_coding_mode_flag;
  uint32_t bottom_field_pic_order_in_frame_present_flag;
  uint32_t num_slice_groups_minus1;
  uint32_t slice_group_map_type;
  uint32_t run_length_minus1[kMaxSliceGroups];
  uint32_t top_left[kMaxSliceGroups];
  uint32_t bottom_right[kMaxSliceGroups];
  uint32_t slice_group_change_direction_flag;
  uint32_t slice_group_change_rate_minus1;
  uint32_t pic_size_in_map_units_minus1;
  uint8_t slice_group_id[kMaxSliceGroupIds];
  uint32_t num_ref_idx_l0_default_active_minus1;
  uint32_t num_ref_idx_l1_default_active_minus1;
  uint32_t weighted_pred_flag;
  uint32_t weighted_bipred_idc;
  int32_t pic_init_qp_minus26;
  int32_t pic_init_qs_minus26;
  int32_t chroma_qp_index_offset;
  uint32_t deblocking_filter_control_present_flag;
  uint32_t constrained_intra_pred_flag;
  uint32_t redundant_pic_cnt_present_flag;
  bool _more_rbsp_data;
  uint32_t transform_8x8_mode_flag;
  uint32_t pic_scaling_matrix_present_flag;
  uint32_t pic_scaling_list_present_flag[kPicScalingListCapacity];
  Tscaling_list scaling_list;
  int32_t second_chroma_qp_index_offset;
  int32_t SliceGroupChangeRate;
};

bool Parse_pic_parameter_set_rbsp(TBitStream4& Reader, uint32_t chroma_format_idc, Tpic_parameter_set_rbsp& Record);
bool Update_TreeView_pic_parameter_set_rbsp(TSyntaxTree& Tree, TNodeId Parent, uint32_t chroma_format_idc,
                                            const Tpic_parameter_set_rbsp& Record);
// "Default", "Explicit", "Implicit", else a single blank.
const char* GetWeightedBipredName(uint32_t weighted_bipred_idc);
// True when num_slice_groups_minus1 (above 7) or, for map type 6,
// pic_size_in_map_units_minus1 (above 32767) exceeded its array: the parse
// stopped right after that element.
bool IsCut_pic_parameter_set_rbsp(const Tpic_parameter_set_rbsp& Record);

}  // namespace velarin
