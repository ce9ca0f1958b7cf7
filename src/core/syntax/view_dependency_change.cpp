#include "syntax/view_dependency_change.h"

#include <algorithm>
#include <string>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

constexpr uint32_t kShownViews = 3;
constexpr uint32_t kShownRefs = 4;

void ReadFlags(TBitStream4& Reader, uint32_t Count, uint32_t (&Flags)[kMaxChangeRefs], TOverflowLog& Overflow,
               const char* Element) {
  Overflow.Check(Count, kMaxChangeRefs, Element);
  for (uint64_t j = 0; j < Count; ++j) {
    if (StopDiscarding(Reader, j, kMaxChangeRefs)) break;
    const uint32_t flag = Reader.Read1BitDW();
    if (j < kMaxChangeRefs) Flags[j] = flag;
  }
}

}  // namespace

void Parse_view_dependency_change(TBitStream4& Reader, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                  Tview_dependency_change& Record) {
  if (SubsetSPS == nullptr) return;
  TOverflowLog overflow = TOverflowLog::Sei("view_dependency_change");
  const Tseq_parameter_set_mvc_extension& mvc = SubsetSPS->seq_parameter_set_mvc_extension;
  Tview_dependency_change& r = Record;
  r.seq_parameter_set_id = Reader.Read_ue();
  r.anchor_update_flag = Reader.Read1BitDW();
  r.non_anchor_update_flag = Reader.Read1BitDW();
  if (r.anchor_update_flag != 0)
    for (uint32_t i = 1; i <= LastView(mvc); ++i) {
      ReadFlags(Reader, mvc.num_anchor_refs_l0[i], r.anchor_ref_l0_flag[i], overflow, "num_anchor_refs_l0");
      ReadFlags(Reader, mvc.num_anchor_refs_l1[i], r.anchor_ref_l1_flag[i], overflow, "num_anchor_refs_l1");
    }
  if (r.non_anchor_update_flag != 0)
    for (uint32_t i = 1; i <= LastView(mvc); ++i) {
      ReadFlags(Reader, mvc.num_non_anchor_refs_l0[i], r.non_anchor_ref_l0_flag[i], overflow, "num_non_anchor_refs_l0");
      ReadFlags(Reader, mvc.num_non_anchor_refs_l1[i], r.non_anchor_ref_l1_flag[i], overflow, "num_non_anchor_refs_l1");
    }
}

void Update_TreeView_view_dependency_change(TSyntaxTree& Tree, TNodeId Parent,
                                            const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                            const Tview_dependency_change& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  if (SubsetSPS == nullptr) {
    P.Node("view_dependancy_change( )");
    return;
  }
  const Tseq_parameter_set_mvc_extension& mvc = SubsetSPS->seq_parameter_set_mvc_extension;
  const Tview_dependency_change& r = Record;
  P.Element("seq_parameter_set_id", r.seq_parameter_set_id, kVariableBits);
  CompactFlag(P, "anchor_update_flag", r.anchor_update_flag);
  CompactFlag(P, "non_anchor_update_flag", r.non_anchor_update_flag);
  const auto list = [&](uint32_t i, uint32_t Count, const uint32_t* Flags, const char* Name) {
    ShowCut(P, Count, kShownRefs, [&](uint32_t j) { CompactFlag(P, IndexedName(IndexedName(Name, i), j), Flags[j]); });
  };
  const uint32_t shown = std::min(LastView(mvc), kShownViews);
  if (r.anchor_update_flag != 0) {
    for (uint32_t i = 1; i <= shown; ++i) {
      list(i, mvc.num_anchor_refs_l0[i], r.anchor_ref_l0_flag[i], "anchor_ref_l0_flag");
      list(i, mvc.num_anchor_refs_l1[i], r.anchor_ref_l1_flag[i], "anchor_ref_l1_flag");
    }
    if (mvc.num_views_minus1 > kShownViews) P.Node("...");
  }
  if (r.non_anchor_update_flag != 0) {
    for (uint32_t i = 1; i <= shown; ++i) {
      list(i, mvc.num_non_anchor_refs_l0[i], r.non_anchor_ref_l0_flag[i], "non_anchor_ref_l0_flag");
      list(i, mvc.num_non_anchor_refs_l1[i], r.non_anchor_ref_l1_flag[i], "non_anchor_ref_l1_flag");
    }
    if (mvc.num_views_minus1 > kShownViews) P.Node("...");
  }
}

}  // namespace velarin
