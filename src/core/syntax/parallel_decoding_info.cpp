#include "syntax/parallel_decoding_info.h"

#include <algorithm>
#include <string>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

constexpr uint32_t kShownViews = 3;
constexpr uint32_t kShownRefs = 4;

}  // namespace

void Parse_parallel_decoding_info(TBitStream4& Reader, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                  const Tnal_unit_header_mvc_extension* MvcHeader, Tparallel_decoding_info& Record) {
  if (SubsetSPS == nullptr || MvcHeader == nullptr) return;
  TOverflowLog overflow = TOverflowLog::Sei("parallel_decoding_info");
  const Tseq_parameter_set_mvc_extension& mvc = SubsetSPS->seq_parameter_set_mvc_extension;
  Tparallel_decoding_info& r = Record;
  r.seq_parameter_set_id = Reader.Read_ue();
  overflow.Check(uint64_t{mvc.num_views_minus1} + 1, kMaxPdiViews, "num_views_minus1");
  const bool anchor = MvcHeader->anchor_pic_flag != 0;
  for (uint32_t i = 1; i <= LastView(mvc); ++i) {
    if (anchor) {
      ReadUeList(Reader, mvc.num_anchor_refs_l0[i], r.pdi_init_delay_anchor_minus2_l0[i], overflow,
                 "num_anchor_refs_l0");
      ReadUeList(Reader, mvc.num_anchor_refs_l1[i], r.pdi_init_delay_anchor_minus2_l1[i], overflow,
                 "num_anchor_refs_l1");
    } else {
      ReadUeList(Reader, mvc.num_non_anchor_refs_l0[i], r.pdi_init_delay_non_anchor_minus2_l0[i], overflow,
                 "num_non_anchor_refs_l0");
      ReadUeList(Reader, mvc.num_non_anchor_refs_l1[i], r.pdi_init_delay_non_anchor_minus2_l1[i], overflow,
                 "num_non_anchor_refs_l1");
    }
  }
}

void Update_TreeView_parallel_decoding_info(TSyntaxTree& Tree, TNodeId Parent,
                                            const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                            const Tnal_unit_header_mvc_extension* MvcHeader,
                                            const Tparallel_decoding_info& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  if (SubsetSPS == nullptr || MvcHeader == nullptr) {
    P.Node("parallel_decoding_info( )");
    return;
  }
  const Tseq_parameter_set_mvc_extension& mvc = SubsetSPS->seq_parameter_set_mvc_extension;
  const Tparallel_decoding_info& r = Record;
  P.Element("seq_parameter_set_id", r.seq_parameter_set_id, kVariableBits);
  const bool anchor = MvcHeader->anchor_pic_flag != 0;
  const auto list = [&](uint32_t i, uint32_t Count, const uint32_t* Values, const char* Name) {
    ShowCut(P, Count, kShownRefs,
            [&](uint32_t j) { P.Element(IndexedName(IndexedName(Name, i), j), Values[j], kVariableBits); });
  };
  for (uint32_t i = 1; i <= std::min(LastView(mvc), kShownViews); ++i) {
    if (anchor) {
      list(i, mvc.num_anchor_refs_l0[i], r.pdi_init_delay_anchor_minus2_l0[i], "pdi_init_delay_anchor_minus2_l0");
      list(i, mvc.num_anchor_refs_l1[i], r.pdi_init_delay_anchor_minus2_l1[i], "pdi_init_delay_anchor_minus2_l1");
    } else {
      list(i, mvc.num_non_anchor_refs_l0[i], r.pdi_init_delay_non_anchor_minus2_l0[i],
           "pdi_init_delay_non_anchor_minus2_l0");
      list(i, mvc.num_non_anchor_refs_l1[i], r.pdi_init_delay_non_anchor_minus2_l1[i],
           "pdi_init_delay_non_anchor_minus2_l1");
    }
  }
  if (mvc.num_views_minus1 > kShownViews) P.Node("...");
}

}  // namespace velarin
