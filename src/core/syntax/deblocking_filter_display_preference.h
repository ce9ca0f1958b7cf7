// deblocking_filter_display_preference( ) SEI (payloadType 20).
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tdeblocking_filter_display_preference {
  uint32_t deblocking_display_preference_cancel_flag;
  uint32_t display_prior_to_deblocking_preferred_flag;
  uint32_t dec_frame_buffering_constraint_flag;
  uint32_t deblocking_display_preference_repetition_period;
};

void Parse_deblocking_filter_display_preference(TBitStream4& Reader, Tdeblocking_filter_display_preference& Record);
void Update_TreeView_deblocking_filter_display_preference(TSyntaxTree& Tree, TNodeId Parent,
                                                          const Tdeblocking_filter_display_preference& Record);

}  // namespace velarin
