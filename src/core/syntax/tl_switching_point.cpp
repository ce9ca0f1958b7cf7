/*
 * Reads the single se(v) field delta_frame_num into an int32_t and lists it as a signed element.
 * There is no count or branch.
 */
#include "syntax/tl_switching_point.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_tl_switching_point(TBitStream4& Reader, Ttl_switching_point& Record) {
  Record.delta_frame_num = Reader.Read_se();
}

void Update_TreeView_tl_switching_point(TSyntaxTree& Tree, TNodeId Parent, const Ttl_switching_point& Record) {
  TTreeWriter(Tree, Parent, kSeiNameWidth).Signed("delta_frame_num", Record.delta_frame_num);
}

}  // namespace velarin
