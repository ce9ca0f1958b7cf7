/*
 * Reads the scene_info SEI and shows it in the syntax tree. Parse reads a presence flag. If the
 * flag is set, it reads the scene id and the transition type as ue(v), and it reads a second scene
 * id only for types above 3. Update_TreeView uses the same two conditions over the record and
 * nests the fields under the flag node, with the transition type given its name from the table.
 */
#include "syntax/scene_info.h"

#include "syntax/name_table.h"
#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
constexpr TNameRange kSceneTransitionTypeNames[] = {
    {0, 0, "No transition"},
    {1, 1, "Fade to black"},
    {2, 2, "Fade from black"},
    {3, 3, "Unspecified transition from or to constant colour"},
    {4, 4, "Dissolve"},
    {5, 5, "Wipe"},
    {6, 6, "Unspecified mixture of two scenes"},
};
// Transitions above this one mix two scenes and name the second.
constexpr uint32_t kLastSingleSceneTransition = 3;
}  // namespace

const char* GetSceneTransitionTypeName(uint32_t scene_transition_type) {
  // Types outside 0 to 6 get " " as their name.
  return LookupName(kSceneTransitionTypeNames, scene_transition_type, " ");
}

void Parse_scene_info(TBitStream4& Reader, Tscene_info& Record) {
  Record.scene_info_present_flag = Reader.Read1BitDW();
  // With the flag clear, the other fields keep their previous values.
  if (!Record.scene_info_present_flag) return;
  Record.scene_id = Reader.Read_ue();
  Record.scene_transition_type = Reader.Read_ue();
  // Example: type 4 (Dissolve) reads second_scene_id, while type 3 leaves it unread.
  if (Record.scene_transition_type > kLastSingleSceneTransition) Record.second_scene_id = Reader.Read_ue();
}

void Update_TreeView_scene_info(TSyntaxTree& Tree, TNodeId Parent, const Tscene_info& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  const TNodeId present = P.Flag("scene_info_present_flag", Record.scene_info_present_flag);
  if (!Record.scene_info_present_flag) return;
  TTreeWriter S = P.Under(present);
  S.Element("scene_id", Record.scene_id, kVariableBits);
  S.Meaning("scene_transition_type", Record.scene_transition_type,
            GetSceneTransitionTypeName(Record.scene_transition_type), kVariableBits);
  if (Record.scene_transition_type > kLastSingleSceneTransition)
    S.Element("second_scene_id", Record.second_scene_id, kVariableBits);
}

}  // namespace velarin
