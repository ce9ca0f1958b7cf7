// tl0_dep_rep_index( ) SEI (payloadType 34): the index of the temporal level 0
// dependency representation.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Ttl0_dep_rep_index {
  uint32_t tl0_dep_rep_idx;
  uint32_t effective_idr_pic_id;
};

void Parse_tl0_dep_rep_index(TBitStream4& Reader, Ttl0_dep_rep_index& Record);
void Update_TreeView_tl0_dep_rep_index(TSyntaxTree& Tree, TNodeId Parent, const Ttl0_dep_rep_index& Record);

}  // namespace velarin
