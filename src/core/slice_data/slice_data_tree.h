// The slice data in the syntax tree: one node per macroblock, such as
// "macroblock_layer( ) #412 (12, 9) P_L0_16x8, QP 28, 214 bits", whose
// elements are made when the node is opened, by reading the slice again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitstream/rbsp_map.h"
#include "slice_data/slice_data.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// The macroblock nodes of Data from its From-th on under SliceData, each
// marked deferred, then, when reading failed, a node that says where and why.
void AddMacroblockNodes(TSyntaxTree& Tree, TNodeId SliceData, const TSliceData& Data, size_t From = 0);
// The elements of the Index-th macroblock (in decoding order) of Input's
// slice under Node, with their values and widths, and with their places
// where Map (of the slice's own RBSP) is given: the elements of partitions B
// and C, which lie in other units, have none.
void AddMacroblockElements(TSyntaxTree& Tree, TNodeId Node, const TSliceDataInput& Input, int32_t Index,
                           const TRbspMap* Map = nullptr);

}  // namespace velarin
