// full_frame_freeze( ) (payloadType 13) and full_frame_snapshot( )
// (payloadType 15) SEI: one value each.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tfull_frame_freeze {
  uint32_t full_frame_freeze_repetition_period;
};

struct Tfull_frame_snapshot {
  uint32_t snapshot_id;
};

void Parse_full_frame_freeze(TBitStream4& Reader, Tfull_frame_freeze& Record);
void Update_TreeView_full_frame_freeze(TSyntaxTree& Tree, TNodeId Parent, const Tfull_frame_freeze& Record);
void Parse_full_frame_snapshot(TBitStream4& Reader, Tfull_frame_snapshot& Record);
void Update_TreeView_full_frame_snapshot(TSyntaxTree& Tree, TNodeId Parent, const Tfull_frame_snapshot& Record);

}  // namespace velarin
