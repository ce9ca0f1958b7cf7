/*
 * Reads the single ue(v) layer_id of this SEI and shows it as one element with a variable-length
 * bit size.
 */
#include "syntax/sub_pic_scalable_layer.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_sub_pic_scalable_layer(TBitStream4& Reader, Tsub_pic_scalable_layer& Record) {
  Record.layer_id = Reader.Read_ue();
}

void Update_TreeView_sub_pic_scalable_layer(TSyntaxTree& Tree, TNodeId Parent, const Tsub_pic_scalable_layer& Record) {
  TTreeWriter(Tree, Parent, kSeiNameWidth).Element("layer_id", Record.layer_id, kVariableBits);
}

}  // namespace velarin
