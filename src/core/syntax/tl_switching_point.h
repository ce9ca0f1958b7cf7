// tl_switching_point( ) SEI (payloadType 35): a temporal layer switching point.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Ttl_switching_point {
  int32_t delta_frame_num;
};

void Parse_tl_switching_point(TBitStream4& Reader, Ttl_switching_point& Record);
void Update_TreeView_tl_switching_point(TSyntaxTree& Tree, TNodeId Parent, const Ttl_switching_point& Record);

}  // namespace velarin
