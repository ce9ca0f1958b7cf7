/*
 * Reads one scaling list of Count delta_scale values into a shared store and adds a placeholder
 * tree node for each entry. Parsing stops once nextScale reaches 0. GetScalingListName maps the
 * list index 0 to 11 to a fixed name.
 */
#include "syntax/scaling_list.h"

#include "log.h"
#include "syntax/name_table.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr TNameRange kScalingListNames[] = {
    {0, 0, "Sl_4x4_Intra_Y"},  {1, 1, "Sl_4x4_Intra_Cb"}, {2, 2, "Sl_4x4_Intra_Cr"},   {3, 3, "Sl_4x4_Inter_Y"},
    {4, 4, "Sl_4x4_Inter_Cb"}, {5, 5, "Sl_4x4_Inter_Cr"}, {6, 6, "Sl_8x8_Intra_Y"},    {7, 7, "Sl_8x8_Inter_Y"},
    {8, 8, "Sl_8x8_Intra_Cb"}, {9, 9, "Sl_8x8_Inter_Cb"}, {10, 10, "Sl_8x8_Intra_Cr"}, {11, 11, "Sl_8x8_Inter_Cr"},
};
}  // namespace

bool Parse_scaling_list(TBitStream4& Reader, int Count, Tscaling_list& Store) {
  try {
    // Checking before any read keeps every Store.delta_scale[j] write inside the 64-entry array.
    if (Count < 0 || Count > kScalingListCapacity) {
      Log("vld: Error in Parse_scaling_list - list size out of range.");
      return false;
    }
    // The tree shows no values of the list, so its reads place no node.
    const TBitStream4::TLoggedElement unshown(Reader, TElementCode::None);
    // 64-bit: delta_scale is an se(v) of any 32-bit value, and the sum must not overflow.
    int64_t lastScale = 8;
    int64_t nextScale = 8;
    // Example: lastScale is 8 and a delta of 5 gives nextScale 13, which becomes lastScale. A
    // later delta of -13 gives (13 - 13 + 256) % 256 = 0, and after that nothing more is read. The
    // higher Store entries keep whatever an earlier list left there.
    for (int j = 0; j < Count; ++j) {
      if (nextScale != 0) {
        const int32_t delta_scale = Reader.Read_se();
        Store.delta_scale[j] = delta_scale;
        nextScale = (lastScale + delta_scale + 256) % 256;
      }
      // When nextScale is 0, lastScale keeps the last nonzero scale.
      if (nextScale != 0) lastScale = nextScale;
    }
    return true;
  } catch (...) {
    Log("vld: Error in Parse_scaling_list call...");
    return false;
  }
}

bool Update_TreeView_scaling_list(TSyntaxTree& Tree, TNodeId Node, int Count, const Tscaling_list& /*Store*/) {
  try {
    // Adds Count nodes even when the parse stopped reading early, so the node count can exceed the
    // values read.
    for (int j = 0; j < Count; ++j) Tree.AddChild(Node, "delta_scale");
    return true;
  } catch (...) {
    Log("vld: Error in Update_TreeView_scaling_list call...");
    return false;
  }
}

const char* GetScalingListName(uint32_t Index) { return LookupName(kScalingListNames, Index, "Undefined"); }

}  // namespace velarin
