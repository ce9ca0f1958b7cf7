#include "syntax/full_frame_freeze_snapshot.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_full_frame_freeze(TBitStream4& Reader, Tfull_frame_freeze& Record) {
  Record.full_frame_freeze_repetition_period = Reader.Read_ue();
}

void Update_TreeView_full_frame_freeze(TSyntaxTree& Tree, TNodeId Parent, const Tfull_frame_freeze& Record) {
  TTreeWriter(Tree, Parent, kSeiNameWidth)
      .Element("full_frame_freeze_repetition_period", Record.full_frame_freeze_repetition_period, kVariableBits);
}

void Parse_full_frame_snapshot(TBitStream4& Reader, Tfull_frame_snapshot& Record) {
  Record.snapshot_id = Reader.Read_ue();
}

void Update_TreeView_full_frame_snapshot(TSyntaxTree& Tree, TNodeId Parent, const Tfull_frame_snapshot& Record) {
  TTreeWriter(Tree, Parent, kSeiNameWidth).Element("snapshot_id", Record.snapshot_id, kVariableBits);
}

}  // namespace velarin
