// scaling_list( ): one store shared by every list of an SPS or PPS; after a
// parse it holds the delta_scale values of the last list read.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr int kScalingListCapacity = 64;

struct Tscaling_list {
  int32_t delta_scale[kScalingListCapacity];
};

// Reads one list of Count (16 or 64) entries into Store.
bool Parse_scaling_list(TBitStream4& Reader, int Count, Tscaling_list& Store);
// Adds Count children "delta_scale" under Node.
bool Update_TreeView_scaling_list(TSyntaxTree& Tree, TNodeId Node, int Count, const Tscaling_list& Store);
// "Sl_4x4_Intra_Y" for index 0 up to "Sl_8x8_Inter_Cr" for index 11, else "Undefined".
const char* GetScalingListName(uint32_t Index);

}  // namespace velarin
