/*
 * Reads this SEI's fixed fields, its optional duration and rate blocks and its list of referenced
 * sub-sequences, then shows them as a tree. Optional fields appear under the flag node that
 * governs them. Both functions stop at the same count limit, so the tree never indexes past the
 * arrays. Members whose flags are clear are not written by the parse.
 */
#include "syntax/sub_seq_characteristics.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_sub_seq_characteristics(TBitStream4& Reader, Tsub_seq_characteristics& Record) {
  Record.sub_seq_layer_num = Reader.Read_ue();
  Record.sub_seq_id = Reader.Read_ue();
  Record.duration_flag = Reader.Read1BitDW();
  // sub_seq_duration is read only when the flag is set; otherwise it keeps whatever the record
  // held.
  if (Record.duration_flag) Record.sub_seq_duration = Reader.Read32BitsDW();
  Record.average_rate_flag = Reader.Read1BitDW();
  if (Record.average_rate_flag) {
    Record.accurate_statistics_flag = Reader.Read1BitDW();
    Record.average_bit_rate = Reader.Read16BitsDW();
    Record.average_frame_rate = Reader.Read16BitsDW();
  }
  Record.num_referenced_subseqs = Reader.Read_ue();
  // The count is stored before this check, so the tree can still show it. With 257 the payload
  // stops here, and the arrays and any later bits stay unread.
  if (Record.num_referenced_subseqs > kMaxReferencedSubSeqs) {
    LogSeiCountOutOfBounds("sub_seq_characteristics", "num_referenced_subseqs");
    return;
  }
  // Each entry reads two ue(v) values and one bit, in that order.
  for (uint32_t i = 0; i < Record.num_referenced_subseqs; ++i) {
    Record.ref_sub_seq_layer_num[i] = Reader.Read_ue();
    Record.ref_sub_seq_id[i] = Reader.Read_ue();
    Record.ref_sub_seq_direction[i] = Reader.Read1BitDW();
  }
}

void Update_TreeView_sub_seq_characteristics(TSyntaxTree& Tree, TNodeId Parent,
                                             const Tsub_seq_characteristics& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("sub_seq_layer_num", Record.sub_seq_layer_num, kVariableBits);
  P.Element("sub_seq_id", Record.sub_seq_id, kVariableBits);
  const TNodeId duration = P.Flag("duration_flag", Record.duration_flag);
  if (Record.duration_flag) P.Under(duration).Element("sub_seq_duration", Record.sub_seq_duration, 32);
  const TNodeId rate = P.Flag("average_rate_flag", Record.average_rate_flag);
  if (Record.average_rate_flag) {
    TTreeWriter R = P.Under(rate);
    R.Flag("accurate_statistics_flag", Record.accurate_statistics_flag);
    R.Element("average_bit_rate", Record.average_bit_rate, 16);
    R.Element("average_frame_rate", Record.average_frame_rate, 16);
  }
  TTreeWriter refs = P.Under(P.Element("num_referenced_subseqs", Record.num_referenced_subseqs, kVariableBits));
  // This repeats the parse's limit check; an oversized count shows a "..." node instead of
  // entries.
  if (Record.num_referenced_subseqs > kMaxReferencedSubSeqs) {
    refs.Node("...");
    return;
  }
  for (uint32_t i = 0; i < Record.num_referenced_subseqs; ++i) {
    refs.Element(IndexedName("ref_sub_seq_layer_num", i), Record.ref_sub_seq_layer_num[i], kVariableBits);
    refs.Element(IndexedName("ref_sub_seq_id", i), Record.ref_sub_seq_id[i], kVariableBits);
    refs.Element(IndexedName("ref_sub_seq_direction", i), Record.ref_sub_seq_direction[i], 1);
  }
}

}  // namespace velarin
