/*
 * Reads the two fixed-width fields of this SEI, 8 bits and then 16 bits, and lists them with those
 * widths. There is no count or branch, so nothing can be cut.
 */
#include "syntax/tl0_dep_rep_index.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_tl0_dep_rep_index(TBitStream4& Reader, Ttl0_dep_rep_index& Record) {
  Record.tl0_dep_rep_idx = Reader.Read8BitsDW();
  Record.effective_idr_pic_id = Reader.Read16BitsDW();
}

void Update_TreeView_tl0_dep_rep_index(TSyntaxTree& Tree, TNodeId Parent, const Ttl0_dep_rep_index& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("tl0_dep_rep_idx", Record.tl0_dep_rep_idx, 8);
  P.Element("effective_idr_pic_id", Record.effective_idr_pic_id, 16);
}

}  // namespace velarin
