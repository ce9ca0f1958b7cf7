#include "syntax/non_required_layer_rep.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
constexpr uint32_t kShown = 4;
}  // namespace

void Parse_non_required_layer_rep(TBitStream4& Reader, Tnon_required_layer_rep& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("non_required_layer_rep");
  Tnon_required_layer_rep& r = Record;
  r.num_info_entries_minus1 = Reader.Read_ue();
  if (overflow.Check(uint64_t{r.num_info_entries_minus1} + 1, kMaxNonRequiredEntries, "num_info_entries_minus1"))
    return;
  for (uint32_t i = 0; i <= r.num_info_entries_minus1; ++i) {
    r.entry_dependency_id[i] = Reader.Read3BitsDW();
    r.num_non_required_layer_reps_minus1[i] = Reader.Read_ue();
    overflow.Check(uint64_t{r.num_non_required_layer_reps_minus1[i]} + 1, kMaxNonRequiredLayerReps,
                   "num_non_required_layer_reps_minus1");
    for (uint64_t j = 0; j <= r.num_non_required_layer_reps_minus1[i]; ++j) {
      if (StopDiscarding(Reader, j, kMaxNonRequiredLayerReps)) break;
      const uint32_t dependency = Reader.Read3BitsDW(), quality = Reader.Read4BitsDW();
      if (j < kMaxNonRequiredLayerReps) {
        r.non_required_layer_rep_dependency_id[i][j] = dependency;
        r.non_required_layer_rep_quality_id[i][j] = quality;
      }
    }
  }
}

void Update_TreeView_non_required_layer_rep(TSyntaxTree& Tree, TNodeId Parent, const Tnon_required_layer_rep& Record) {
  const Tnon_required_layer_rep& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("num_info_entries_minus1", r.num_info_entries_minus1, kVariableBits);
  ShowCut(P, uint64_t{r.num_info_entries_minus1} + 1, kMaxNonRequiredEntries, [&](uint32_t i) {
    P.Element(IndexedName("entry_dependency_id", i), r.entry_dependency_id[i], 3);
    P.Element(IndexedName("num_non_required_layer_reps_minus1", i), r.num_non_required_layer_reps_minus1[i],
              kVariableBits);
    ShowCut(P, uint64_t{r.num_non_required_layer_reps_minus1[i]} + 1, kShown, [&](uint32_t j) {
      P.Element(IndexedName(IndexedName("non_required_layer_rep_dependency_id", i), j),
                r.non_required_layer_rep_dependency_id[i][j], 3);
      P.Element(IndexedName(IndexedName("non_required_layer_rep_quality_id", i), j),
                r.non_required_layer_rep_quality_id[i][j], 4);
    });
  });
}

}  // namespace velarin
