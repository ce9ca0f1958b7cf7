// non_required_view_component( ) SEI (payloadType 41): view components not
// needed to decode a target view.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxNonRequiredViewEntries = 1024;
constexpr uint32_t kMaxNonRequiredViewComponents = 1024;

struct Tnon_required_view_component {
  uint32_t num_info_entries_minus1;
  uint32_t view_order_index[kMaxNonRequiredViewEntries];
  uint32_t num_non_required_view_components_minus1[kMaxNonRequiredViewEntries];
  uint32_t index_delta_minus1[kMaxNonRequiredViewEntries][kMaxNonRequiredViewComponents];
};

// More entries than the arrays hold end the payload; deltas beyond them are
// read and dropped (one log line).
void Parse_non_required_view_component(TBitStream4& Reader, Tnon_required_view_component& Record);
void Update_TreeView_non_required_view_component(TSyntaxTree& Tree, TNodeId Parent,
                                                 const Tnon_required_view_component& Record);

}  // namespace velarin
