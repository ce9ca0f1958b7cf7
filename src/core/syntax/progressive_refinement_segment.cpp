/*
 * Reads the progressive refinement start and end SEI payloads, which are made only of ue values,
 * and adds their fields under a given tree node.
 */
#include "syntax/progressive_refinement_segment.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_progressive_refinement_segment_start(TBitStream4& Reader, Tprogressive_refinement_segment_start& Record) {
  // Both fields are ue coded, so their width varies with the value.
  Record.progressive_refinement_id = Reader.Read_ue();
  Record.num_refinement_steps_minus1 = Reader.Read_ue();
}

void Update_TreeView_progressive_refinement_segment_start(TSyntaxTree& Tree, TNodeId Parent,
                                                          const Tprogressive_refinement_segment_start& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  // kVariableBits marks a ue field, whose width is not fixed.
  P.Element("progressive_refinement_id", Record.progressive_refinement_id, kVariableBits);
  P.Element("num_refinement_steps_minus1", Record.num_refinement_steps_minus1, kVariableBits);
}

void Parse_progressive_refinement_segment_end(TBitStream4& Reader, Tprogressive_refinement_segment_end& Record) {
  Record.progressive_refinement_id = Reader.Read_ue();
}

void Update_TreeView_progressive_refinement_segment_end(TSyntaxTree& Tree, TNodeId Parent,
                                                        const Tprogressive_refinement_segment_end& Record) {
  // A temporary writer is enough here, as only one field is added.
  TTreeWriter(Tree, Parent, kSeiNameWidth)
      .Element("progressive_refinement_id", Record.progressive_refinement_id, kVariableBits);
}

}  // namespace velarin
