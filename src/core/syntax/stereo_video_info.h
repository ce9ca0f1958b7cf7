// stereo_video_info( ) SEI (payloadType 21): which field or frame is which view.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// One member per flag, each holding a single bit. Only one of the two view-order groups is read
// for a given payload.
struct Tstereo_video_info {
  uint32_t field_views_flag;
  uint32_t top_field_is_left_view_flag;
  uint32_t current_frame_is_left_view_flag;
  uint32_t next_frame_is_second_view_flag;
  uint32_t left_view_self_contained_flag;
  uint32_t right_view_self_contained_flag;
};

// The function has no try block, so any exception from the reader goes to the caller.
void Parse_stereo_video_info(TBitStream4& Reader, Tstereo_video_info& Record);
void Update_TreeView_stereo_video_info(TSyntaxTree& Tree, TNodeId Parent, const Tstereo_video_info& Record);

}  // namespace velarin
