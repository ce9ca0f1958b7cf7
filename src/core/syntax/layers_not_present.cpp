/*
 * Reads the layers_not_present SEI, which is a ue count followed by 8-bit layer ids, storing at
 * most 256 ids and listing them under the count in the tree.
 */
#include "syntax/layers_not_present.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_layers_not_present(TBitStream4& Reader, Tlayers_not_present& Record) {
  Record.num_layers = Reader.Read_ue();
  // num_layers keeps the value as read, so the tree shows the real count; ids past 256 are left
  // unread here.
  const uint32_t stored = std::min(Record.num_layers, kMaxLayersNotPresent);
  for (uint32_t i = 0; i < stored; ++i) Record.layer_id[i] = Reader.Read8BitsDW();
}

void Update_TreeView_layers_not_present(TSyntaxTree& Tree, TNodeId Parent, const Tlayers_not_present& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  TTreeWriter ids = P.Under(P.Element("num_layers", Record.num_layers, kVariableBits));
  ShowCut(ids, Record.num_layers, kMaxLayersNotPresent,
          [&](uint32_t i) { ids.Element(IndexedName("layer_id", i), Record.layer_id[i], 8); });
}

}  // namespace velarin
