/*
 * Reads and shows the quality_layer_integrity_check SEI, a counted list of pairs, each a 3-bit
 * dependency id and a 16-bit CRC. The parse stores up to kMaxIntegrityEntries pairs and reads
 * later ones without keeping them, so the reader stays aligned. The tree side gives ShowCut the
 * same count and capacity.
 */
#include "syntax/quality_layer_integrity_check.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_quality_layer_integrity_check(TBitStream4& Reader, Tquality_layer_integrity_check& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("quality_layer_integrity_check");
  Record.num_info_entries_minus1 = Reader.Read_ue();
  // Widening to 64 bits makes a count of 4294967295 become 4294967296, not 0. The Check result is
  // ignored, so reading goes on.
  overflow.Check(uint64_t{Record.num_info_entries_minus1} + 1, kMaxIntegrityEntries, "num_info_entries_minus1");
  // A 64-bit i lets the <= test end even when the count is the largest 32-bit value.
  for (uint64_t i = 0; i <= Record.num_info_entries_minus1; ++i) {
    if (StopDiscarding(Reader, i, kMaxIntegrityEntries)) break;
    const uint32_t dependency = Reader.Read3BitsDW(), crc = Reader.Read16BitsDW();
    // Both values are read for every entry; only the store is limited to the arrays.
    if (i < kMaxIntegrityEntries) Record.entry_dependency_id[i] = dependency, Record.quality_layer_crc[i] = crc;
  }
}

void Update_TreeView_quality_layer_integrity_check(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tquality_layer_integrity_check& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  TTreeWriter E = P.Under(P.Element("num_info_entries_minus1", Record.num_info_entries_minus1, kVariableBits));
  ShowCut(E, uint64_t{Record.num_info_entries_minus1} + 1, kMaxIntegrityEntries, [&](uint32_t i) {
    E.Element(IndexedName("entry_dependency_id", i), Record.entry_dependency_id[i], 3);
    E.Element(IndexedName("quality_layer_crc", i), Record.quality_layer_crc[i], 16);
  });
}

}  // namespace velarin
