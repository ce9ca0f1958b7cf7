// scalable_nesting( ) SEI (payloadType 30): the layer representations that the
// SEI messages nested after its header apply to.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxNestedLayerRepresentations = 128;

struct Tscalable_nesting {
  uint32_t all_layer_representations_in_au_flag;
  uint32_t num_layer_representations_minus1;
  uint32_t sei_dependency_id[kMaxNestedLayerRepresentations];
  uint32_t sei_quality_id[kMaxNestedLayerRepresentations];
  uint32_t sei_temporal_id;
  uint32_t sei_nesting_zero_bit;
};

// Reads the header up to the byte boundary; the nested messages follow.
// Representations beyond the arrays are read and dropped (one log line).
void Parse_scalable_nesting(TBitStream4& Reader, Tscalable_nesting& Record);
void Update_TreeView_scalable_nesting(TSyntaxTree& Tree, TNodeId Parent, const Tscalable_nesting& Record);

}  // namespace velarin
