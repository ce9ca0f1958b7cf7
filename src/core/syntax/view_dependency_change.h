// view_dependency_change( ) SEI (payloadType 42): which inter-view references
// of the subset SPS stay in use.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxChangeViews = 1024;
constexpr uint32_t kMaxChangeRefs = 16;

struct Tview_dependency_change {
  uint32_t seq_parameter_set_id;
  uint32_t anchor_update_flag;
  uint32_t non_anchor_update_flag;
  // First index: view index (from 1); second: reference.
  uint32_t anchor_ref_l0_flag[kMaxChangeViews][kMaxChangeRefs];
  uint32_t anchor_ref_l1_flag[kMaxChangeViews][kMaxChangeRefs];
  uint32_t non_anchor_ref_l0_flag[kMaxChangeViews][kMaxChangeRefs];
  uint32_t non_anchor_ref_l1_flag[kMaxChangeViews][kMaxChangeRefs];
};

// Reads nothing without a subset SPS. Flags beyond 16 per list are read and
// dropped (one log line).
void Parse_view_dependency_change(TBitStream4& Reader, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                  Tview_dependency_change& Record);
void Update_TreeView_view_dependency_change(TSyntaxTree& Tree, TNodeId Parent,
                                            const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                            const Tview_dependency_change& Record);

}  // namespace velarin
