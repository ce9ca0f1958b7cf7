#include "syntax/sei_payload_type_names.h"

#include <string_view>

#include "syntax/name_table.h"

namespace velarin {
namespace {
constexpr TNameRange kSEIPayloadTypeNames[] = {
    {0, 0, "buffering_period( )"},
    {1, 1, "pic_timing( )"},
    {2, 2, "pan_scan_rect( )"},
    {3, 3, "filler_payload( )"},
    {4, 4, "user_data_registered_itu_t_t35( )"},
    {5, 5, "user_data_unregistered( )"},
    {6, 6, "recovery_point( )"},
    {7, 7, "dec_ref_pic_marking_repetition( )"},
    {8, 8, "spare_pic( )"},
    {9, 9, "scene_info( )"},
    {10, 10, "sub_seq_info( )"},
    {11, 11, "sub_seq_layer_characteristics( )"},
    {12, 12, "sub_seq_characteristics( )"},
    {13, 13, "full_frame_freeze( )"},
    {14, 14, "full_frame_freeze_release( )"},
    {15, 15, "full_frame_snapshot( )"},
    {16, 16, "progressive_refinement_segment_start( )"},
    {17, 17, "progressive_refinement_segment_end( )"},
    {18, 18, "motion_constrained_slice_group_set( )"},
    {19, 19, "film_grain_characteristics( )"},
    {20, 20, "deblocking_filter_display_preference( )"},
    {21, 21, "stereo_video_info( )"},
    {22, 22, "post_filter_hint( )"},
    {23, 23, "tone_mapping_info( )"},
    {24, 24, "scalability_info( )"},
    {25, 25, "sub_pic_scalable_layer( )"},
    {26, 26, "non_required_layer_rep( )"},
    {27, 27, "priority_layer_info( )"},
    {28, 28, "layers_not_present( )"},
    {29, 29, "layer_dependency_change( )"},
    {30, 30, "scalable_nesting( )"},
    {31, 31, "base_layer_temporal_hrd( )"},
    {32, 32, "quality_layer_integrity_check( )"},
    {33, 33, "redundant_pic_property( )"},
    {34, 34, "tl0_dep_rep_index( )"},
    {35, 35, "tl_switching_point( )"},
    {36, 36, "parallel_decoding_info( )"},
    {37, 37, "mvc_scalable_nesting( )"},
    {38, 38, "view_scalability_info( )"},
    {39, 39, "multiview_scene_info( )"},
    {40, 40, "multiview_acquisition_info( )"},
    {41, 41, "non_required_view_component( )"},
    {42, 42, "view_dependency_change( )"},
    {43, 43, "operation_point_not_present( )"},
    {44, 44, "base_view_temporal_hrd( )"},
    {45, 45, "frame_packing_arrangement( )"},
};
constexpr std::string_view kStructureTail = "( )";
}  // namespace

const char* GetSEIPayloadTypeName(uint32_t payloadType) {
  return LookupName(kSEIPayloadTypeNames, payloadType, "reserved_sei_message( )");
}

std::string GetSEIPayloadBareName(uint32_t payloadType) {
  std::string_view name = GetSEIPayloadTypeName(payloadType);
  if (name.ends_with(kStructureTail)) name.remove_suffix(kStructureTail.size());
  return std::string(name);
}

}  // namespace velarin
