/*
 * Reads the one ue element of the multiview_scene_info SEI, max_disparity, and shows it as a
 * single variable-length node.
 */
#include "syntax/multiview_scene_info.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_multiview_scene_info(TBitStream4& Reader, Tmultiview_scene_info& Record) {
  Record.max_disparity = Reader.Read_ue();
}

void Update_TreeView_multiview_scene_info(TSyntaxTree& Tree, TNodeId Parent, const Tmultiview_scene_info& Record) {
  TTreeWriter(Tree, Parent, kSeiNameWidth).Element("max_disparity", Record.max_disparity, kVariableBits);
}

}  // namespace velarin
