// scene_info( ) SEI (payloadType 9): the scene and the transition into it.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tscene_info {
  uint32_t scene_info_present_flag;
  uint32_t scene_id;
  uint32_t scene_transition_type;
  uint32_t second_scene_id;
};

void Parse_scene_info(TBitStream4& Reader, Tscene_info& Record);
void Update_TreeView_scene_info(TSyntaxTree& Tree, TNodeId Parent, const Tscene_info& Record);

const char* GetSceneTransitionTypeName(uint32_t scene_transition_type);

}  // namespace velarin
