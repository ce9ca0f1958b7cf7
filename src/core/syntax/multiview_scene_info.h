// multiview_scene_info( ) SEI (payloadType 39): the largest disparity between views.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tmultiview_scene_info {
  uint32_t max_disparity;
};

void Parse_multiview_scene_info(TBitStream4& Reader, Tmultiview_scene_info& Record);
void Update_TreeView_multiview_scene_info(TSyntaxTree& Tree, TNodeId Parent, const Tmultiview_scene_info& Record);

}  // namespace velarin
