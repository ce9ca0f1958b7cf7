// sub_pic_scalable_layer( ) SEI (payloadType 25): the layer of a sub-picture.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tsub_pic_scalable_layer {
  uint32_t layer_id;
};

void Parse_sub_pic_scalable_layer(TBitStream4& Reader, Tsub_pic_scalable_layer& Record);
void Update_TreeView_sub_pic_scalable_layer(TSyntaxTree& Tree, TNodeId Parent, const Tsub_pic_scalable_layer& Record);

}  // namespace velarin
