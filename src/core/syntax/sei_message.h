// sei_message( ): one SEI message header (payloadType, payloadSize), its
// decoded payload record, the reading of its payload within the declared size,
// and its subtree.
#pragma once

#include <cstdint>
#include <memory>

#include "bitstream/bit_stream4.h"
#include "syntax/buffering_period.h"
#include "syntax/deblocking_filter_display_preference.h"
#include "syntax/dec_ref_pic_marking_repetition.h"
#include "syntax/film_grain_characteristics.h"
#include "syntax/frame_packing_arrangement.h"
#include "syntax/full_frame_freeze_snapshot.h"
#include "syntax/motion_constrained_slice_group_set.h"
#include "syntax/pan_scan_rect.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/pic_timing.h"
#include "syntax/post_filter_hint.h"
#include "syntax/progressive_refinement_segment.h"
#include "syntax/recovery_point.h"
#include "syntax/scene_info.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/stereo_video_info.h"
#include "syntax/sub_seq_characteristics.h"
#include "syntax/sub_seq_info.h"
#include "syntax/sub_seq_layer_characteristics.h"
#include "syntax/syntax_tree.h"
#include "syntax/user_data_unregistered.h"

namespace velarin {

// Only the SVC and MVC payloads read these; they may be absent.
struct Tsubset_seq_parameter_set_rbsp;
struct Tnal_unit_header_mvc_extension;

// A message owns the one payload record its type decodes to; every other
// reference stays empty, and skipped types have none at all.
struct Tsei_message {
  uint32_t payloadType = 0;
  uint32_t payloadSize = 0;  // as declared in the stream
  // Index in the unit's message list of the nesting message that holds this
  // one, or -1 for a message at the unit's top level.
  int32_t NestedIn = -1;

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
  std::unique_ptr<Tframe_packing_arrangement> frame_packing_arrangement;
};

// Reads one message header and its payload; true when the message is complete
// and kept. A payload is read from a copy of its own bytes, so a payload that
// claims more than it holds reads zeros, never the next message; afterwards the
// reader stands at the payload's declared end. payloadSize 0 ends the list; a
// payloadSize beyond the unit's end is cut to the bytes left.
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
