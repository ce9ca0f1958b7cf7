// non_required_layer_rep( ) SEI (payloadType 26): layer representations not
// needed to decode a target dependency layer.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxNonRequiredEntries = 8;
constexpr uint32_t kMaxNonRequiredLayerReps = 128;

struct Tnon_required_layer_rep {
  uint32_t num_info_entries_minus1;
  uint32_t entry_dependency_id[kMaxNonRequiredEntries];
  uint32_t num_non_required_layer_reps_minus1[kMaxNonRequiredEntries];
  uint32_t non_required_layer_rep_dependency_id[kMaxNonRequiredEntries][kMaxNonRequiredLayerReps];
  uint32_t non_required_layer_rep_quality_id[kMaxNonRequiredEntries][kMaxNonRequiredLayerReps];
};

// More entries than the arrays hold end the payload; representations beyond
// them are read and dropped (one log line).
void Parse_non_required_layer_rep(TBitStream4& Reader, Tnon_required_layer_rep& Record);
void Update_TreeView_non_required_layer_rep(TSyntaxTree& Tree, TNodeId Parent, const Tnon_required_layer_rep& Record);

}  // namespace velarin
