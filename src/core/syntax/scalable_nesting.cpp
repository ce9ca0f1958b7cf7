/*
 * Reads the scalable_nesting header and shows it in the syntax tree. Parse reads a flag. When the
 * flag is zero, it reads a list of dependency and quality id pairs and a temporal id. It then
 * reads zero bits up to the byte boundary, and the nested messages are left for the caller.
 * Update_TreeView walks the same conditions over the filled record, so its nodes match the fields
 * that were read.
 */
#include "syntax/scalable_nesting.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
// Limit handed to ShowCut for how many dependency/quality pairs the tree lists.
constexpr uint32_t kShown = 8;
}  // namespace

void Parse_scalable_nesting(TBitStream4& Reader, Tscalable_nesting& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("scalable_nesting");
  Tscalable_nesting& r = Record;
  r.all_layer_representations_in_au_flag = Reader.Read1BitDW();
  if (r.all_layer_representations_in_au_flag == 0) {
    r.num_layer_representations_minus1 = Reader.Read_ue();
    // Widened to 64 bits because num_layer_representations_minus1 can be 0xFFFFFFFF, and adding
    // one in 32 bits would wrap to 0.
    overflow.Check(uint64_t{r.num_layer_representations_minus1} + 1, kMaxNestedLayerRepresentations,
                   "num_layer_representations_minus1");
    // A 64-bit counter lets i pass 0xFFFFFFFF, so the loop ends even at the largest count.
    for (uint64_t i = 0; i <= r.num_layer_representations_minus1; ++i) {
      if (StopDiscarding(Reader, i, kMaxNestedLayerRepresentations)) break;
      const uint32_t dependency = Reader.Read3BitsDW(), quality = Reader.Read4BitsDW();
      // Pairs at index 128 or beyond are still read, which keeps the stream position right, but
      // they are not stored.
      if (i < kMaxNestedLayerRepresentations) r.sei_dependency_id[i] = dependency, r.sei_quality_id[i] = quality;
    }
    r.sei_temporal_id = Reader.Read3BitsDW();
  }
  while (Reader.RemainBits() % 8 != 0) r.sei_nesting_zero_bit = Reader.Read1BitDW();
}

void Update_TreeView_scalable_nesting(TSyntaxTree& Tree, TNodeId Parent, const Tscalable_nesting& Record) {
  const Tscalable_nesting& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Flag("all_layer_representations_in_au_flag", r.all_layer_representations_in_au_flag);
  if (r.all_layer_representations_in_au_flag == 0) {
    P.Element("num_layer_representations_minus1", r.num_layer_representations_minus1, kVariableBits);
    ShowCut(P, uint64_t{r.num_layer_representations_minus1} + 1, kShown, [&](uint32_t i) {
      P.Element(IndexedName("sei_dependency_id", i), r.sei_dependency_id[i], 3);
      P.Element(IndexedName("sei_quality_id", i), r.sei_quality_id[i], 4);
    });
    P.Element("sei_temporal_id", r.sei_temporal_id, 3);
  }
  P.Node("sei_nesting_zero_bit");
}

}  // namespace velarin
