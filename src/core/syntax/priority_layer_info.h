// priority_layer_info( ) SEI (payloadType 27): alternative priority ids of a
// dependency layer.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// num_priority_ids is 4 bits.
constexpr uint32_t kMaxAltPriorityIds = 16;

struct Tpriority_layer_info {
  uint32_t pr_dependency_id;
  uint32_t num_priority_ids;
  uint32_t alt_priority_id[kMaxAltPriorityIds];
};

void Parse_priority_layer_info(TBitStream4& Reader, Tpriority_layer_info& Record);
void Update_TreeView_priority_layer_info(TSyntaxTree& Tree, TNodeId Parent, const Tpriority_layer_info& Record);

}  // namespace velarin
