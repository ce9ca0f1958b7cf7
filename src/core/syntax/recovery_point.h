// recovery_point( ) SEI (payloadType 6): where decoding started here recovers.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Trecovery_point {
  uint32_t recovery_frame_cnt;
  uint32_t exact_match_flag;
  uint32_t broken_link_flag;
  uint32_t changing_slice_group_idc;
};

void Parse_recovery_point(TBitStream4& Reader, Trecovery_point& Record);
void Update_TreeView_recovery_point(TSyntaxTree& Tree, TNodeId Parent, const Trecovery_point& Record);

}  // namespace velarin
