// operation_point_not_present( ) SEI (payloadType 43): MVC operation points
// absent from the stream.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxOperationPointsNotPresent = 1024;

struct Toperation_point_not_present {
  uint32_t num_operation_points;
  uint32_t operation_point_not_present_id[kMaxOperationPointsNotPresent];
};

// Ids beyond the array are read and dropped (one log line).
void Parse_operation_point_not_present(TBitStream4& Reader, Toperation_point_not_present& Record);
void Update_TreeView_operation_point_not_present(TSyntaxTree& Tree, TNodeId Parent,
                                                 const Toperation_point_not_present& Record);

}  // namespace velarin
