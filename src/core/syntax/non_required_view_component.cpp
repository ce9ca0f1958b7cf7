#include "syntax/non_required_view_component.h"

#include <algorithm>
#include <string>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
constexpr uint32_t kShown = 4;
}  // namespace

void Parse_non_required_view_component(TBitStream4& Reader, Tnon_required_view_component& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("non_required_view_component");
  Tnon_required_view_component& r = Record;
  r.num_info_entries_minus1 = Reader.Read_ue();
  if (overflow.Check(uint64_t{r.num_info_entries_minus1} + 1, kMaxNonRequiredViewEntries, "num_info_entries_minus1"))
    return;
  for (uint32_t i = 0; i <= r.num_info_entries_minus1; ++i) {
    r.view_order_index[i] = Reader.Read_ue();
    r.num_non_required_view_components_minus1[i] = Reader.Read_ue();
    ReadUeList(Reader, uint64_t{r.num_non_required_view_components_minus1[i]} + 1, r.index_delta_minus1[i], overflow,
               "num_non_required_view_components_minus1");
  }
}

void Update_TreeView_non_required_view_component(TSyntaxTree& Tree, TNodeId Parent,
                                                 const Tnon_required_view_component& Record) {
  const Tnon_required_view_component& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("num_info_entries_minus1", r.num_info_entries_minus1, kVariableBits);
  const uint64_t entries = uint64_t{r.num_info_entries_minus1} + 1;
  if (entries > kMaxNonRequiredViewEntries) {
    P.Node("...");
    return;
  }
  ShowCut(P, entries, kShown, [&](uint32_t i) {
    P.Element(IndexedName("view_order_index", i), r.view_order_index[i], kVariableBits);
    TTreeWriter D = P.Under(P.Element(IndexedName("num_non_required_view_components_minus1", i),
                                      r.num_non_required_view_components_minus1[i], kVariableBits));
    ShowCut(D, uint64_t{r.num_non_required_view_components_minus1[i]} + 1, kShown, [&](uint32_t j) {
      D.Element(IndexedName(IndexedName("index_delta_minus1", i), j), r.index_delta_minus1[i][j], kVariableBits);
    });
  });
}

}  // namespace velarin
