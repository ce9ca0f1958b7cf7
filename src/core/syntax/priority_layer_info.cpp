/*
 * Reads and shows the priority_layer_info SEI: a 3-bit dependency id, then a 4-bit count of 6-bit
 * alternative priority ids.
 */
#include "syntax/priority_layer_info.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_priority_layer_info(TBitStream4& Reader, Tpriority_layer_info& Record) {
  Record.pr_dependency_id = Reader.Read3BitsDW();
  Record.num_priority_ids = Reader.Read4BitsDW();
  // The count is 4 bits, so it is at most 15, and the loop stays inside the 16-entry array.
  for (uint32_t i = 0; i < Record.num_priority_ids; ++i) Record.alt_priority_id[i] = Reader.Read6BitsDW();
}

void Update_TreeView_priority_layer_info(TSyntaxTree& Tree, TNodeId Parent, const Tpriority_layer_info& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("pr_dependency_id", Record.pr_dependency_id, 3);
  TTreeWriter ids = P.Under(P.Element("num_priority_ids", Record.num_priority_ids, 4));
  // The array bound is tested too, so no more than 16 ids are shown whatever the count says.
  for (uint32_t i = 0; i < Record.num_priority_ids && i < kMaxAltPriorityIds; ++i)
    ids.Element(IndexedName("alt_priority_id", i), Record.alt_priority_id[i], 6);
}

}  // namespace velarin
