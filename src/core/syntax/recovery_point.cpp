/*
 * Reads the recovery_point SEI fields in stream order, a ue frame count, two flags and a 2-bit
 * idc, then adds them under a tree node with those widths.
 */
#include "syntax/recovery_point.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_recovery_point(TBitStream4& Reader, Trecovery_point& Record) {
  Record.recovery_frame_cnt = Reader.Read_ue();
  Record.exact_match_flag = Reader.Read1BitDW();
  Record.broken_link_flag = Reader.Read1BitDW();
  Record.changing_slice_group_idc = Reader.Read2BitsDW();
}

void Update_TreeView_recovery_point(TSyntaxTree& Tree, TNodeId Parent, const Trecovery_point& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("recovery_frame_cnt", Record.recovery_frame_cnt, kVariableBits);
  P.Flag("exact_match_flag", Record.exact_match_flag);
  P.Flag("broken_link_flag", Record.broken_link_flag);
  P.Element("changing_slice_group_idc", Record.changing_slice_group_idc, 2);
}

}  // namespace velarin
