/*
 * Reads this SEI's identifiers, three picture-role flags and an optional sub_seq_frame_num, then
 * shows them as tree nodes in the same order. The optional value sits under its flag node.
 */
#include "syntax/sub_seq_info.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_sub_seq_info(TBitStream4& Reader, Tsub_seq_info& Record) {
  Record.sub_seq_layer_num = Reader.Read_ue();
  Record.sub_seq_id = Reader.Read_ue();
  Record.first_ref_pic_flag = Reader.Read1BitDW();
  Record.leading_non_ref_pic_flag = Reader.Read1BitDW();
  Record.last_pic_flag = Reader.Read1BitDW();
  Record.sub_seq_frame_num_flag = Reader.Read1BitDW();
  // When the flag is clear, sub_seq_frame_num is left as it was, because the parse does not clear
  // the record.
  if (Record.sub_seq_frame_num_flag) Record.sub_seq_frame_num = Reader.Read_ue();
}

void Update_TreeView_sub_seq_info(TSyntaxTree& Tree, TNodeId Parent, const Tsub_seq_info& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("sub_seq_layer_num", Record.sub_seq_layer_num, kVariableBits);
  P.Element("sub_seq_id", Record.sub_seq_id, kVariableBits);
  P.Flag("first_ref_pic_flag", Record.first_ref_pic_flag);
  P.Flag("leading_non_ref_pic_flag", Record.leading_non_ref_pic_flag);
  P.Flag("last_pic_flag", Record.last_pic_flag);
  const TNodeId frame_num_flag = P.Flag("sub_seq_frame_num_flag", Record.sub_seq_frame_num_flag);
  // The tree shows sub_seq_frame_num only under a set flag, which matches what the parse reads.
  if (Record.sub_seq_frame_num_flag)
    P.Under(frame_num_flag).Element("sub_seq_frame_num", Record.sub_seq_frame_num, kVariableBits);
}

}  // namespace velarin
