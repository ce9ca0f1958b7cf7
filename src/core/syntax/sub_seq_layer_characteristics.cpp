/*
 * Reads the sub-sequence layer characteristics SEI into a fixed-size record and lists it as a
 * tree: a ue(v) layer count, then for each layer a flag and two 16-bit rates. Parse and view apply
 * the same bound to the count. A count of 256 or more therefore leaves the arrays unread, and the
 * tree shows the count followed by a "..." node.
 */
#include "syntax/sub_seq_layer_characteristics.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_sub_seq_layer_characteristics(TBitStream4& Reader, Tsub_seq_layer_characteristics& Record) {
  Record.num_sub_seq_layers_minus1 = Reader.Read_ue();
  if (Record.num_sub_seq_layers_minus1 >= kMaxSubSeqLayers) {
    LogSeiCountOutOfBounds("sub_seq_layer_characteristics", "num_sub_seq_layers_minus1");
    return;
  }
  // The count is minus1, so a value of 0 still reads one layer. The check above keeps i at most
  // 255, inside the arrays.
  for (uint32_t i = 0; i <= Record.num_sub_seq_layers_minus1; ++i) {
    Record.accurate_statistics_flag[i] = Reader.Read1BitDW();
    Record.average_bit_rate[i] = Reader.Read16BitsDW();
    Record.average_frame_rate[i] = Reader.Read16BitsDW();
  }
}

void Update_TreeView_sub_seq_layer_characteristics(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tsub_seq_layer_characteristics& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  TTreeWriter layers = P.Under(P.Element("num_sub_seq_layers_minus1", Record.num_sub_seq_layers_minus1, kVariableBits));
  // This repeats the parse's test, so the arrays are never read for a count the parse refused.
  if (Record.num_sub_seq_layers_minus1 >= kMaxSubSeqLayers) {
    layers.Node("...");
    return;
  }
  for (uint32_t i = 0; i <= Record.num_sub_seq_layers_minus1; ++i) {
    layers.Flag(IndexedName("accurate_statistics_flag", i), Record.accurate_statistics_flag[i]);
    layers.Element(IndexedName("average_bit_rate", i), Record.average_bit_rate[i], 16);
    layers.Element(IndexedName("average_frame_rate", i), Record.average_frame_rate[i], 16);
  }
}

}  // namespace velarin
