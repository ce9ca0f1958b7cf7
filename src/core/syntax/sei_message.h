// sei_message( ): one SEI message header (payloadType, payloadSize), its
// decoded payload record, the reading of its payload within the declared size,
// and its subtree.
#pragma once

#include <cstdint>
#include <memory>

#include "bitstream/bit_stream4.h"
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
#include "syntax/pic_parameter_set_rbsp.h"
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
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/stereo_video_info.h"
#include "syntax/sub_pic_scalable_layer.h"
#include "syntax/sub_seq_characteristics.h"
#include "syntax/sub_seq_info.h"
#include "syntax/sub_seq_layer_characteristics.h"
#include "syntax/syntax_tree.h"
#include "syntax/tl0_dep_rep_index.h"
#include "syntax/tl_switching_point.h"
#include "syntax/user_data_unregistered.h"
#include "syntax/view_dependency_change.h"
#include "syntax/view_scalability_info.h"

namespace velarin {

// A message owns the one payload record its type decodes to; every other
// reference stays empty, and skipped types have none at all.
struct Tsei_message {
  uint32_t payloadType = 0;
  uint32_t payloadSize = 0;  // as declared in the stream
  // Index in the unit's message list of the nesting message that holds this
  // one, or -1 for a message at the unit's top level.
  int32_t NestedIn = -1;
  // For scalable_nesting and mvc_scalable_nesting: the bytes of the payload
  // after the nesting header, which hold the nested messages.
  uint32_t NestedBytes = 0;

  std::unique_ptr<Tbuffering_period> buffering_period;
  std::unique_ptr<Tpic_timing> pic_timing;
  std::unique_ptr<Tpan_scan_rect> pan_scan_rect;
  std::unique_ptr<Tuser_data_unregistered> user_data_unregistered;
  std::unique_ptr<Trecovery_point> recovery_point;
  std::unique_ptr<Tdec_ref_pic_marking_repetition> dec_ref_pic_marking_repetition;
  std::unique_ptr<Tscene_info> scene_info;
  std::unique_ptr<Tsub_seq_info> sub_seq_info;
  std::unique_ptr<Tsub_seq_layer_characteristics> sub_seq_layer_characteristics;
  std::unique_ptr<Tsub_seq_characteristics> sub_seq_characteristics;
  std::unique_ptr<Tfull_frame_freeze> full_frame_freeze;
  std::unique_ptr<Tfull_frame_snapshot> full_frame_snapshot;
  std::unique_ptr<Tprogressive_refinement_segment_start> progressive_refinement_segment_start;
  std::unique_ptr<Tprogressive_refinement_segment_end> progressive_refinement_segment_end;
  std::unique_ptr<Tmotion_constrained_slice_group_set> motion_constrained_slice_group_set;
  std::unique_ptr<Tfilm_grain_characteristics> film_grain_characteristics;
  std::unique_ptr<Tdeblocking_filter_display_preference> deblocking_filter_display_preference;
  std::unique_ptr<Tstereo_video_info> stereo_video_info;
  std::unique_ptr<Tpost_filter_hint> post_filter_hint;
  std::unique_ptr<Tscalability_info> scalability_info;
  std::unique_ptr<Tsub_pic_scalable_layer> sub_pic_scalable_layer;
  std::unique_ptr<Tnon_required_layer_rep> non_required_layer_rep;
  std::unique_ptr<Tpriority_layer_info> priority_layer_info;
  std::unique_ptr<Tlayers_not_present> layers_not_present;
  std::unique_ptr<Tlayer_dependency_change> layer_dependency_change;
  std::unique_ptr<Tscalable_nesting> scalable_nesting;
  std::unique_ptr<Tbase_layer_temporal_hrd> base_layer_temporal_hrd;
  std::unique_ptr<Tquality_layer_integrity_check> quality_layer_integrity_check;
  std::unique_ptr<Tredundant_pic_property> redundant_pic_property;
  std::unique_ptr<Ttl0_dep_rep_index> tl0_dep_rep_index;
  std::unique_ptr<Ttl_switching_point> tl_switching_point;
  std::unique_ptr<Tparallel_decoding_info> parallel_decoding_info;
  std::unique_ptr<Tmvc_scalable_nesting> mvc_scalable_nesting;
  std::unique_ptr<Tview_scalability_info> view_scalability_info;
  std::unique_ptr<Tmultiview_scene_info> multiview_scene_info;
  std::unique_ptr<Tmultiview_acquisition_info> multiview_acquisition_info;
  std::unique_ptr<Tnon_required_view_component> non_required_view_component;
  std::unique_ptr<Tview_dependency_change> view_dependency_change;
  std::unique_ptr<Toperation_point_not_present> operation_point_not_present;
  std::unique_ptr<Tbase_view_temporal_hrd> base_view_temporal_hrd;
  std::unique_ptr<Tframe_packing_arrangement> frame_packing_arrangement;
};

// Reads one message header and its payload; true when the message is complete
// and kept. A payload is read from a copy of its own bytes, so a payload that
// claims more than it holds reads zeros, never the next message; afterwards the
// reader stands at the payload's declared end. payloadSize 0 ends the list; a
// payloadSize beyond the unit's end is cut to the bytes left. A nesting message
// leaves the reader after its header, on its nested messages.
bool Parse_sei_message(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS,
                       uint32_t nal_unit_type, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                       const Tnal_unit_header_mvc_extension* MvcHeader, Tsei_message& Message);

// Aligns Reader and skips to the end of a payload that began at StartByteIndex;
// false (and a log line) when the payload parse already went past it.
bool Goto_end_of_sei_message(TBitStream4& Reader, int32_t StartByteIndex, uint32_t PayloadSize);

// Adds "sei_message( )" with its header elements, "sei_payload( )" and the
// payload's name node under Parent; PayloadNode receives that name node.
bool Update_TreeView_sei_message(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                                 const Tpic_parameter_set_rbsp& PPS, uint32_t nal_unit_type,
                                 const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                 const Tnal_unit_header_mvc_extension* MvcHeader, const Tsei_message& Message,
                                 TNodeId& PayloadNode);

}  // namespace velarin
