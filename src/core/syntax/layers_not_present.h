// layers_not_present( ) SEI (payloadType 28): layer ids absent from the stream.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxLayersNotPresent = 256;

struct Tlayers_not_present {
  uint32_t num_layers;
  uint32_t layer_id[kMaxLayersNotPresent];
};

// Only the first 256 ids are read; the skip to the payload's end passes the rest.
void Parse_layers_not_present(TBitStream4& Reader, Tlayers_not_present& Record);
void Update_TreeView_layers_not_present(TSyntaxTree& Tree, TNodeId Parent, const Tlayers_not_present& Record);

}  // namespace velarin
