#include "syntax/sei_payload_table.h"

#include <iterator>
#include <new>
#include <string_view>
#include <type_traits>

#include "log.h"
#include "syntax/base_layer_temporal_hrd.h"
#include "syntax/base_view_temporal_hrd.h"
#include "syntax/buffering_period.h"
#include "syntax/deblocking_filter_display_preference.h"
#include "syntax/dec_ref_pic_marking_repetition.h"
#include "syntax/film_grain_characteristics.h"
#include "syntax/frame_packing_arrangement.h"
#include "syntax/full_frame_freeze_snapshot.h"
#include "syntax/layer_dependency_change.h"
#include "syntax/layers_not_present.h"
#include "syntax/motion_constrained_slice_group_set.h"
#include "syntax/multiview_acquisition_info.h"
#include "syntax/multiview_scene_info.h"
#include "syntax/mvc_scalable_nesting.h"
#include "syntax/non_required_layer_rep.h"
#include "syntax/non_required_view_component.h"
#include "syntax/operation_point_not_present.h"
#include "syntax/pan_scan_rect.h"
#include "syntax/parallel_decoding_info.h"
#include "syntax/pic_timing.h"
#include "syntax/post_filter_hint.h"
#include "syntax/priority_layer_info.h"
#include "syntax/progressive_refinement_segment.h"
#include "syntax/quality_layer_integrity_check.h"
#include "syntax/recovery_point.h"
#include "syntax/redundant_pic_property.h"
#include "syntax/scalability_info.h"
#include "syntax/scalable_nesting.h"
#include "syntax/scene_info.h"
#include "syntax/stereo_video_info.h"
#include "syntax/sub_pic_scalable_layer.h"
#include "syntax/sub_seq_characteristics.h"
#include "syntax/sub_seq_info.h"
#include "syntax/sub_seq_layer_characteristics.h"
#include "syntax/tl0_dep_rep_index.h"
#include "syntax/tl_switching_point.h"
#include "syntax/user_data_unregistered.h"
#include "syntax/view_dependency_change.h"
#include "syntax/view_scalability_info.h"

namespace velarin {
namespace {

// Calls a payload's parser or presenter with the context it takes, if any;
// true unless it answers false.
template <class F, class... Args>
bool Answer(F&& Fn, Args&&... A) {
  if constexpr (std::is_void_v<std::invoke_result_t<F, Args...>>) {
    Fn(std::forward<Args>(A)...);
    return true;
  } else {
    return Fn(std::forward<Args>(A)...);
  }
}

template <uint32_t Type, class T, auto Parse>
bool ReadRecord(TBitStream4& Reader, const TSEIContext& Context, TSEIPayloadRecord& Record) {
  std::unique_ptr<T> made(new (std::nothrow) T{});
  if (!made) {
    Log("Error in Parse_sei_message - cannot set memory for " + GetSEIPayloadBareName(Type) + ".");
    return false;
  }
  T& record = *made;
  Record.Reset(std::move(made));
  if constexpr (std::is_invocable_v<decltype(Parse), TBitStream4&, T&>)
    return Answer(Parse, Reader, record);
  else
    return Answer(Parse, Reader, Context, record);
}

template <uint32_t Type, class T, auto Present>
bool ShowRecord(TSyntaxTree& Tree, TNodeId Parent, const TSEIContext& Context, const TSEIPayloadRecord& Record) {
  const T* record = Record.Get<T>();
  if (record == nullptr) {
    Log("Error in Update_TreeView_sei_message - " + GetSEIPayloadBareName(Type) + " not initialized.");
    return false;
  }
  if constexpr (std::is_invocable_v<decltype(Present), TSyntaxTree&, TNodeId, const T&>)
    Present(Tree, Parent, *record);
  else
    Present(Tree, Parent, Context, *record);
  return true;
}

// A payload read into a T by Parse and shown by Present; either takes the
// context as its middle argument when it needs one.
template <uint32_t Type, class T, auto Parse, auto Present>
constexpr TSEIPayloadRow Row(const char* Name) {
  return {Type, Name, &ReadRecord<Type, T, Parse>, &ShowRecord<Type, T, Present>, false};
}

// A payload that is named but skipped whole.
constexpr TSEIPayloadRow Skipped(uint32_t Type, const char* Name) { return {Type, Name, nullptr, nullptr, false}; }

using R = TBitStream4;
using C = TSEIContext;
using Tree = TSyntaxTree;

constexpr TSEIPayloadRow kRows[] = {
    Row<0, Tbuffering_period, [](R& r, const C& c, Tbuffering_period& p) { Parse_buffering_period(r, c.SPS, p); },
        [](Tree& t, TNodeId n, const C& c, const Tbuffering_period& p) {
          Update_TreeView_buffering_period(t, n, c.SPS, p);
        }>("buffering_period( )"),
    Row<1, Tpic_timing, [](R& r, const C& c, Tpic_timing& p) { Parse_pic_timing(r, c.SPS, p); },
        [](Tree& t, TNodeId n, const C& c, const Tpic_timing& p) { Update_TreeView_pic_timing(t, n, c.SPS, p); }>(
        "pic_timing( )"),
    Row<2, Tpan_scan_rect, &Parse_pan_scan_rect, &Update_TreeView_pan_scan_rect>("pan_scan_rect( )"),
    Skipped(3, "filler_payload( )"),
    Skipped(4, "user_data_registered_itu_t_t35( )"),
    Row<5, Tuser_data_unregistered, &Parse_user_data_unregistered, &Update_TreeView_user_data_unregistered>(
        "user_data_unregistered( )"),
    Row<6, Trecovery_point, &Parse_recovery_point, &Update_TreeView_recovery_point>("recovery_point( )"),
    Row<7, Tdec_ref_pic_marking_repetition,
        [](R& r, const C& c, Tdec_ref_pic_marking_repetition& p) { Parse_dec_ref_pic_marking_repetition(r, c.SPS, p); },
        [](Tree& t, TNodeId n, const C& c, const Tdec_ref_pic_marking_repetition& p) {
          Update_TreeView_dec_ref_pic_marking_repetition(t, n, c.SPS, p);
        }>("dec_ref_pic_marking_repetition( )"),
    Skipped(8, "spare_pic( )"),
    Row<9, Tscene_info, &Parse_scene_info, &Update_TreeView_scene_info>("scene_info( )"),
    Row<10, Tsub_seq_info, &Parse_sub_seq_info, &Update_TreeView_sub_seq_info>("sub_seq_info( )"),
    Row<11, Tsub_seq_layer_characteristics, &Parse_sub_seq_layer_characteristics,
        &Update_TreeView_sub_seq_layer_characteristics>("sub_seq_layer_characteristics( )"),
    Row<12, Tsub_seq_characteristics, &Parse_sub_seq_characteristics, &Update_TreeView_sub_seq_characteristics>(
        "sub_seq_characteristics( )"),
    Row<13, Tfull_frame_freeze, &Parse_full_frame_freeze, &Update_TreeView_full_frame_freeze>("full_frame_freeze( )"),
    Skipped(14, "full_frame_freeze_release( )"),
    Row<15, Tfull_frame_snapshot, &Parse_full_frame_snapshot, &Update_TreeView_full_frame_snapshot>(
        "full_frame_snapshot( )"),
    Row<16, Tprogressive_refinement_segment_start, &Parse_progressive_refinement_segment_start,
        &Update_TreeView_progressive_refinement_segment_start>("progressive_refinement_segment_start( )"),
    Row<17, Tprogressive_refinement_segment_end, &Parse_progressive_refinement_segment_end,
        &Update_TreeView_progressive_refinement_segment_end>("progressive_refinement_segment_end( )"),
    Row<18, Tmotion_constrained_slice_group_set,
        [](R& r, const C& c, Tmotion_constrained_slice_group_set& p) {
          return Parse_motion_constrained_slice_group_set(r, c.PPS, p);
        },
        [](Tree& t, TNodeId n, const C& c, const Tmotion_constrained_slice_group_set& p) {
          Update_TreeView_motion_constrained_slice_group_set(t, n, c.PPS, p);
        }>("motion_constrained_slice_group_set( )"),
    Row<19, Tfilm_grain_characteristics, &Parse_film_grain_characteristics,
        &Update_TreeView_film_grain_characteristics>("film_grain_characteristics( )"),
    Row<20, Tdeblocking_filter_display_preference, &Parse_deblocking_filter_display_preference,
        &Update_TreeView_deblocking_filter_display_preference>("deblocking_filter_display_preference( )"),
    Row<21, Tstereo_video_info, &Parse_stereo_video_info, &Update_TreeView_stereo_video_info>("stereo_video_info( )"),
    Row<22, Tpost_filter_hint, &Parse_post_filter_hint, &Update_TreeView_post_filter_hint>("post_filter_hint( )"),
    Skipped(23, "tone_mapping_info( )"),
    Row<24, Tscalability_info, &Parse_scalability_info, &Update_TreeView_scalability_info>("scalability_info( )"),
    Row<25, Tsub_pic_scalable_layer, &Parse_sub_pic_scalable_layer, &Update_TreeView_sub_pic_scalable_layer>(
        "sub_pic_scalable_layer( )"),
    Row<26, Tnon_required_layer_rep, &Parse_non_required_layer_rep, &Update_TreeView_non_required_layer_rep>(
        "non_required_layer_rep( )"),
    Row<27, Tpriority_layer_info, &Parse_priority_layer_info, &Update_TreeView_priority_layer_info>(
        "priority_layer_info( )"),
    Row<28, Tlayers_not_present, &Parse_layers_not_present, &Update_TreeView_layers_not_present>(
        "layers_not_present( )"),
    Row<29, Tlayer_dependency_change, &Parse_layer_dependency_change, &Update_TreeView_layer_dependency_change>(
        "layer_dependency_change( )"),
    Row<30, Tscalable_nesting, &Parse_scalable_nesting, &Update_TreeView_scalable_nesting>("scalable_nesting( )"),
    Row<31, Tbase_layer_temporal_hrd, &Parse_base_layer_temporal_hrd, &Update_TreeView_base_layer_temporal_hrd>(
        "base_layer_temporal_hrd( )"),
    Row<32, Tquality_layer_integrity_check, &Parse_quality_layer_integrity_check,
        &Update_TreeView_quality_layer_integrity_check>("quality_layer_integrity_check( )"),
    Row<33, Tredundant_pic_property, &Parse_redundant_pic_property, &Update_TreeView_redundant_pic_property>(
        "redundant_pic_property( )"),
    Row<34, Ttl0_dep_rep_index, &Parse_tl0_dep_rep_index, &Update_TreeView_tl0_dep_rep_index>("tl0_dep_rep_index( )"),
    Row<35, Ttl_switching_point, &Parse_tl_switching_point, &Update_TreeView_tl_switching_point>(
        "tl_switching_point( )"),
    Row<36, Tparallel_decoding_info,
        [](R& r, const C& c, Tparallel_decoding_info& p) {
          Parse_parallel_decoding_info(r, c.SubsetSPS, c.MvcHeader, p);
        },
        [](Tree& t, TNodeId n, const C& c, const Tparallel_decoding_info& p) {
          Update_TreeView_parallel_decoding_info(t, n, c.SubsetSPS, c.MvcHeader, p);
        }>("parallel_decoding_info( )"),
    Row<37, Tmvc_scalable_nesting, &Parse_mvc_scalable_nesting, &Update_TreeView_mvc_scalable_nesting>(
        "mvc_scalable_nesting( )"),
    Row<38, Tview_scalability_info, &Parse_view_scalability_info, &Update_TreeView_view_scalability_info>(
        "view_scalability_info( )"),
    Row<39, Tmultiview_scene_info, &Parse_multiview_scene_info, &Update_TreeView_multiview_scene_info>(
        "multiview_scene_info( )"),
    Row<40, Tmultiview_acquisition_info, &Parse_multiview_acquisition_info,
        &Update_TreeView_multiview_acquisition_info>("multiview_acquisition_info( )"),
    Row<41, Tnon_required_view_component, &Parse_non_required_view_component,
        &Update_TreeView_non_required_view_component>("non_required_view_component( )"),
    Row<42, Tview_dependency_change,
        [](R& r, const C& c, Tview_dependency_change& p) { Parse_view_dependency_change(r, c.SubsetSPS, p); },
        [](Tree& t, TNodeId n, const C& c, const Tview_dependency_change& p) {
          Update_TreeView_view_dependency_change(t, n, c.SubsetSPS, p);
        }>("view_dependency_change( )"),
    Row<43, Toperation_point_not_present, &Parse_operation_point_not_present,
        &Update_TreeView_operation_point_not_present>("operation_point_not_present( )"),
    Row<44, Tbase_view_temporal_hrd, &Parse_base_view_temporal_hrd, &Update_TreeView_base_view_temporal_hrd>(
        "base_view_temporal_hrd( )"),
    Row<45, Tframe_packing_arrangement, &Parse_frame_packing_arrangement, &Update_TreeView_frame_packing_arrangement>(
        "frame_packing_arrangement( )"),
};

constexpr TSEIPayloadRow kReservedRow{0, "reserved_sei_message( )", nullptr, nullptr, true};

// Row i is payloadType i, so a type finds its row by index.
constexpr bool InTypeOrder() {
  for (uint32_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].payloadType != i) return false;
  return true;
}
static_assert(InTypeOrder());

constexpr std::string_view kStructureTail = "( )";

}  // namespace

const TSEIPayloadRow& SEIPayloadRow(uint32_t payloadType) {
  return payloadType < std::size(kRows) ? kRows[payloadType] : kReservedRow;
}

std::string GetSEIPayloadBareName(uint32_t payloadType) {
  std::string_view name = GetSEIPayloadTypeName(payloadType);
  if (name.ends_with(kStructureTail)) name.remove_suffix(kStructureTail.size());
  return std::string(name);
}

}  // namespace velarin
