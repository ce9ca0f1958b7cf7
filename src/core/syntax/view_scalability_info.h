// view_scalability_info( ) SEI (payloadType 38): the MVC operation points with
// their views, rates, dependencies and parameter sets.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxViewOperationPoints = 1024;
constexpr uint32_t kMaxViewTargetViews = 1024;
constexpr uint32_t kMaxDirectlyDependentViews = 17;
constexpr uint32_t kMaxViewSeqParameterSetDeltas = 33;
constexpr uint32_t kMaxViewPicParameterSetDeltas = 256;

struct Tview_scalability_info {
  uint32_t num_operation_points_minus1;
  uint32_t operation_point_id[kMaxViewOperationPoints];
  uint32_t priority_id[kMaxViewOperationPoints];
  uint32_t temporal_id[kMaxViewOperationPoints];
  uint32_t num_target_output_views_minus1[kMaxViewOperationPoints];
  uint32_t view_id[kMaxViewOperationPoints][kMaxViewTargetViews];
  uint32_t profile_level_info_present_flag[kMaxViewOperationPoints];
  uint32_t bitrate_info_present_flag[kMaxViewOperationPoints];
  uint32_t frm_rate_info_present_flag[kMaxViewOperationPoints];
  uint32_t view_dependency_info_present_flag[kMaxViewOperationPoints];
  uint32_t parameter_sets_info_present_flag[kMaxViewOperationPoints];
  uint32_t bitstream_restriction_info_present_flag[kMaxViewOperationPoints];
  uint32_t op_profile_level_idc[kMaxViewOperationPoints];
  uint32_t avg_bitrate[kMaxViewOperationPoints];
  uint32_t max_bitrate[kMaxViewOperationPoints];
  uint32_t max_bitrate_calc_window[kMaxViewOperationPoints];
  uint32_t constant_frm_rate_idc[kMaxViewOperationPoints];
  uint32_t avg_frm_rate[kMaxViewOperationPoints];
  uint32_t num_directly_dependent_views[kMaxViewOperationPoints];
  uint32_t directly_dependent_view_id[kMaxViewOperationPoints][kMaxDirectlyDependentViews];
  uint32_t view_dependency_info_src_op_id[kMaxViewOperationPoints];
  uint32_t num_seq_parameter_sets[kMaxViewOperationPoints];
  uint32_t seq_parameter_set_id_delta[kMaxViewOperationPoints][kMaxViewSeqParameterSetDeltas];
  uint32_t num_subset_seq_parameter_sets[kMaxViewOperationPoints];
  uint32_t subset_seq_parameter_set_id_delta[kMaxViewOperationPoints][kMaxViewSeqParameterSetDeltas];
  uint32_t num_pic_parameter_sets_minus1[kMaxViewOperationPoints];
  uint32_t pic_parameter_set_id_delta[kMaxViewOperationPoints][kMaxViewPicParameterSetDeltas];
  uint32_t parameter_sets_info_src_op_id[kMaxViewOperationPoints];
  uint32_t motion_vectors_over_pic_boundaries_flag[kMaxViewOperationPoints];
  uint32_t max_bytes_per_pic_denom[kMaxViewOperationPoints];
  uint32_t max_bits_per_mb_denom[kMaxViewOperationPoints];
  uint32_t log2_max_mv_length_horizontal[kMaxViewOperationPoints];
  uint32_t log2_max_mv_length_vertical[kMaxViewOperationPoints];
  uint32_t max_num_reorder_frames[kMaxViewOperationPoints];
  uint32_t max_dec_frame_buffering[kMaxViewOperationPoints];
};

// More operation points than the arrays hold end the payload; lists of single
// values beyond their arrays are read and dropped (one log line).
void Parse_view_scalability_info(TBitStream4& Reader, Tview_scalability_info& Record);
void Update_TreeView_view_scalability_info(TSyntaxTree& Tree, TNodeId Parent, const Tview_scalability_info& Record);

}  // namespace velarin
