// quality_layer_integrity_check( ) SEI (payloadType 32): CRCs of quality layers.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxIntegrityEntries = 8;

struct Tquality_layer_integrity_check {
  uint32_t num_info_entries_minus1;
  uint32_t entry_dependency_id[kMaxIntegrityEntries];
  uint32_t quality_layer_crc[kMaxIntegrityEntries];
};

// Entries beyond the arrays are read and dropped (one log line).
void Parse_quality_layer_integrity_check(TBitStream4& Reader, Tquality_layer_integrity_check& Record);
void Update_TreeView_quality_layer_integrity_check(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tquality_layer_integrity_check& Record);

}  // namespace velarin
