// frame_packing_arrangement( ) SEI (payloadType 45): how two views share one
// decoded frame.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tframe_packing_arrangement {
  uint32_t frame_packing_arrangement_id;
  uint32_t frame_packing_arrangement_cancel_flag;
  uint32_t frame_packing_arrangement_type;
  uint32_t quincunx_sampling_flag;
  uint32_t content_interpretation_type;
  uint32_t spatial_flipping_flag;
  uint32_t frame0_flipped_flag;
  uint32_t field_views_flag;
  uint32_t current_frame_is_frame0_flag;
  uint32_t frame0_self_contained_flag;
  uint32_t frame1_self_contained_flag;
  uint32_t frame0_grid_position_x;
  uint32_t frame0_grid_position_y;
  uint32_t frame1_grid_position_x;
  uint32_t frame1_grid_position_y;
  uint32_t frame_packing_arrangement_reserved_byte;
  uint32_t frame_packing_arrangement_repetition_period;
  uint32_t frame_packing_arrangement_extension_flag;
};

void Parse_frame_packing_arrangement(TBitStream4& Reader, Tframe_packing_arrangement& Record);
void Update_TreeView_frame_packing_arrangement(TSyntaxTree& Tree, TNodeId Parent,
                                               const Tframe_packing_arrangement& Record);

}  // namespace velarin
