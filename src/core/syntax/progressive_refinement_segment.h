// progressive_refinement_segment_start( ) (payloadType 16) and
// progressive_refinement_segment_end( ) (payloadType 17) SEI.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// Fields of a start payload, both read as ue values in this order.
struct Tprogressive_refinement_segment_start {
  uint32_t progressive_refinement_id;
  uint32_t num_refinement_steps_minus1;
};

// Fields of an end payload; only the id is read.
struct Tprogressive_refinement_segment_end {
  uint32_t progressive_refinement_id;
};

// Reads the two ue values with no bound check and no status; a read error is left to the reader.
void Parse_progressive_refinement_segment_start(TBitStream4& Reader, Tprogressive_refinement_segment_start& Record);
void Update_TreeView_progressive_refinement_segment_start(TSyntaxTree& Tree, TNodeId Parent,
                                                          const Tprogressive_refinement_segment_start& Record);
// Reads one ue value into progressive_refinement_id and nothing else.
void Parse_progressive_refinement_segment_end(TBitStream4& Reader, Tprogressive_refinement_segment_end& Record);
void Update_TreeView_progressive_refinement_segment_end(TSyntaxTree& Tree, TNodeId Parent,
                                                        const Tprogressive_refinement_segment_end& Record);

}  // namespace velarin
