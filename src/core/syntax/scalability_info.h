// scalability_info( ) SEI (payloadType 24): the layers of a scalable stream
// with their rates, sizes, regions, dependencies and parameter sets.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// Every per-layer array in Tscalability_info has this many entries, so a layer index i is valid in
// them only while i < 2048.
constexpr uint32_t kMaxScalableLayers = 2048;
// Second dimension of first_mb_in_roi, roi_width_in_mbs_minus1 and roi_height_in_mbs_minus1,
// indexed as [layer][roi] with roi running from 0 up to num_rois_minus1.
constexpr uint32_t kMaxRoisPerLayer = 1024;
// Second dimension of directly_dependent_layer_id_delta_minus1, which holds one row of deltas for
// each layer.
constexpr uint32_t kMaxDependentLayers = 256;
constexpr uint32_t kMaxSeqParameterSetDeltas = 33;
// Second dimension of pic_parameter_set_id_delta; a layer lists num_pic_parameter_sets_minus1 + 1
// deltas.
constexpr uint32_t kMaxPicParameterSetDeltas = 256;
// First dimension of every pr_ array: one row for each priority dependency layer, from 0 up to
// pr_num_dIds_minus1.
constexpr uint32_t kMaxPriorityDependencyLayers = 8;
// Second dimension of pr_id, pr_profile_level_idc, pr_avg_bitrate and pr_max_bitrate, indexed as
// [dependency layer][priority entry].
constexpr uint32_t kMaxPriorityIds = 64;
// Capacity of priority_id_setting_uri; Count tells how many of its entries were filled.
constexpr uint32_t kMaxPriorityIdSettingUri = 128;

// Holds the data of one message in fixed arrays: each of the three ROI arrays takes 2048 × 1024 ×
// 4 bytes = 8 MiB, so one instance is over 28 MiB, far more than common default thread stacks.
struct Tscalability_info {
  uint32_t temporal_id_nesting_flag;
  uint32_t priority_layer_info_present_flag;
  uint32_t priority_id_setting_flag;
  // The layer count is this value plus one, so 0 means a single layer; as a 32-bit value plus one
  // it needs wider arithmetic to avoid wrapping to zero.
  uint32_t num_layers_minus1;
  uint32_t layer_id[kMaxScalableLayers];
  uint32_t priority_id[kMaxScalableLayers];
  uint32_t discardable_flag[kMaxScalableLayers];
  uint32_t dependency_id[kMaxScalableLayers];
  uint32_t quality_id[kMaxScalableLayers];
  uint32_t temporal_id[kMaxScalableLayers];
  uint32_t sub_pic_layer_flag[kMaxScalableLayers];
  uint32_t sub_region_layer_flag[kMaxScalableLayers];
  uint32_t iroi_division_info_present_flag[kMaxScalableLayers];
  uint32_t profile_level_info_present_flag[kMaxScalableLayers];
  uint32_t bitrate_info_present_flag[kMaxScalableLayers];
  uint32_t frm_rate_info_present_flag[kMaxScalableLayers];
  uint32_t frm_size_info_present_flag[kMaxScalableLayers];
  uint32_t layer_dependency_info_present_flag[kMaxScalableLayers];
  uint32_t parameter_sets_info_present_flag[kMaxScalableLayers];
  uint32_t bitstream_restriction_info_present_flag[kMaxScalableLayers];
  uint32_t exact_inter_layer_pred_flag[kMaxScalableLayers];
  uint32_t exact_sample_value_match_flag[kMaxScalableLayers];
  uint32_t layer_conversion_flag[kMaxScalableLayers];
  uint32_t layer_output_flag[kMaxScalableLayers];
  uint32_t layer_profile_level_idc[kMaxScalableLayers];
  uint32_t avg_bitrate[kMaxScalableLayers];
  uint32_t max_bitrate_layer[kMaxScalableLayers];
  uint32_t max_bitrate_layer_representation[kMaxScalableLayers];
  uint32_t max_bitrate_calc_window[kMaxScalableLayers];
  uint32_t constant_frm_rate_idc[kMaxScalableLayers];
  uint32_t avg_frm_rate[kMaxScalableLayers];
  uint32_t frm_width_in_mbs_minus1[kMaxScalableLayers];
  uint32_t frm_height_in_mbs_minus1[kMaxScalableLayers];
  uint32_t base_region_layer_id[kMaxScalableLayers];
  uint32_t dynamic_rect_flag[kMaxScalableLayers];
  uint32_t horizontal_offset[kMaxScalableLayers];
  uint32_t vertical_offset[kMaxScalableLayers];
  uint32_t region_width[kMaxScalableLayers];
  uint32_t region_height[kMaxScalableLayers];
  uint32_t roi_id[kMaxScalableLayers];
  uint32_t iroi_grid_flag[kMaxScalableLayers];
  uint32_t grid_width_in_mbs_minus1[kMaxScalableLayers];
  uint32_t grid_height_in_mbs_minus1[kMaxScalableLayers];
  uint32_t num_rois_minus1[kMaxScalableLayers];
  // Only the first num_rois_minus1 + 1 entries of a layer's row are meaningful.
  uint32_t first_mb_in_roi[kMaxScalableLayers][kMaxRoisPerLayer];
  uint32_t roi_width_in_mbs_minus1[kMaxScalableLayers][kMaxRoisPerLayer];
  uint32_t roi_height_in_mbs_minus1[kMaxScalableLayers][kMaxRoisPerLayer];
  uint32_t num_directly_dependent_layers[kMaxScalableLayers];
  // A layer's row has num_directly_dependent_layers meaningful entries.
  uint32_t directly_dependent_layer_id_delta_minus1[kMaxScalableLayers][kMaxDependentLayers];
  uint32_t layer_dependency_info_src_layer_id_delta[kMaxScalableLayers];
  uint32_t num_seq_parameter_sets[kMaxScalableLayers];
  // seq_parameter_set_id_delta and subset_seq_parameter_set_id_delta hold num_seq_parameter_sets
  // and num_subset_seq_parameter_sets entries per layer, up to 33 each.
  uint32_t seq_parameter_set_id_delta[kMaxScalableLayers][kMaxSeqParameterSetDeltas];
  uint32_t num_subset_seq_parameter_sets[kMaxScalableLayers];
  uint32_t subset_seq_parameter_set_id_delta[kMaxScalableLayers][kMaxSeqParameterSetDeltas];
  uint32_t num_pic_parameter_sets_minus1[kMaxScalableLayers];
  uint32_t pic_parameter_set_id_delta[kMaxScalableLayers][kMaxPicParameterSetDeltas];
  uint32_t parameter_sets_info_src_layer_id_delta[kMaxScalableLayers];
  uint32_t motion_vectors_over_pic_boundaries_flag[kMaxScalableLayers];
  uint32_t max_bytes_per_pic_denom[kMaxScalableLayers];
  uint32_t max_bits_per_mb_denom[kMaxScalableLayers];
  uint32_t log2_max_mv_length_horizontal[kMaxScalableLayers];
  uint32_t log2_max_mv_length_vertical[kMaxScalableLayers];
  uint32_t max_num_reorder_frames[kMaxScalableLayers];
  uint32_t max_dec_frame_buffering[kMaxScalableLayers];
  uint32_t conversion_type_idc[kMaxScalableLayers];
  uint32_t rewriting_info_flag[kMaxScalableLayers][2];
  uint32_t rewriting_profile_level_idc[kMaxScalableLayers][2];
  uint32_t rewriting_avg_bitrate[kMaxScalableLayers][2];
  uint32_t rewriting_max_bitrate[kMaxScalableLayers][2];
  // Like num_layers_minus1, this holds the row count minus one, so 0 means one row in the pr_
  // arrays.
  uint32_t pr_num_dIds_minus1;
  uint32_t pr_dependency_id[kMaxPriorityDependencyLayers];
  uint32_t pr_num_minus1[kMaxPriorityDependencyLayers];
  uint32_t pr_id[kMaxPriorityDependencyLayers][kMaxPriorityIds];
  uint32_t pr_profile_level_idc[kMaxPriorityDependencyLayers][kMaxPriorityIds];
  uint32_t pr_avg_bitrate[kMaxPriorityDependencyLayers][kMaxPriorityIds];
  uint32_t pr_max_bitrate[kMaxPriorityDependencyLayers][kMaxPriorityIds];
  uint32_t priority_id_setting_uri[kMaxPriorityIdSettingUri];
  uint32_t Count;  // URI bytes stored
};

// Lists of single values beyond their arrays are read and dropped; more layers
// or priority dependency layers than the arrays hold end the payload there
// (one log line each way).
void Parse_scalability_info(TBitStream4& Reader, Tscalability_info& Record);
// Reads only the record that Parse_scalability_info filled and adds its fields under Parent; it
// takes no bit reader, so it must run after the parse.
void Update_TreeView_scalability_info(TSyntaxTree& Tree, TNodeId Parent, const Tscalability_info& Record);

}  // namespace velarin
