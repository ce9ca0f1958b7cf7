// mvc_scalable_nesting( ) SEI (payloadType 37): the view components or the
// operation point that the SEI messages nested after its header apply to.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxNestedViewComponents = 1024;

struct Tmvc_scalable_nesting {
  uint32_t operation_point_flag;
  uint32_t all_view_components_in_au_flag;
  uint32_t num_view_components_minus1;
  uint32_t sei_view_id[kMaxNestedViewComponents];
  uint32_t num_view_components_op_minus1;
  uint32_t sei_op_view_id[kMaxNestedViewComponents];
  uint32_t sei_op_temporal_id;
  uint32_t sei_nesting_zero_bit;
};

// Reads the header up to the byte boundary; the nested messages follow. View
// ids beyond the arrays are read and dropped (one log line).
void Parse_mvc_scalable_nesting(TBitStream4& Reader, Tmvc_scalable_nesting& Record);
void Update_TreeView_mvc_scalable_nesting(TSyntaxTree& Tree, TNodeId Parent, const Tmvc_scalable_nesting& Record);

}  // namespace velarin
