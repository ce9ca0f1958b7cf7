/*
 * Parses the header of the mvc_scalable_nesting SEI. That header holds either an explicit list of
 * view ids, a flag covering all view components of the access unit, or an operation point given by
 * view ids and a 3-bit temporal id. Both id lists go through ReadViewIds, which logs an oversize
 * count once and can read past the arrays without storing. The parse then reads alignment bits
 * until RemainBits is a multiple of 8, leaving the reader at the nested messages. The tree view
 * shows at most 16 ids per list.
 */
#include "syntax/mvc_scalable_nesting.h"

#include <algorithm>
#include <string>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

constexpr uint32_t kShown = 16;

// Check only logs here. The loop still reads ids beyond the array, to keep the stream position,
// until the count is reached or StopDiscarding ends it.
void ReadViewIds(TBitStream4& Reader, uint32_t Minus1, uint32_t (&Ids)[kMaxNestedViewComponents],
                 TOverflowLog& Overflow, const char* Element) {
  Overflow.Check(uint64_t{Minus1} + 1, kMaxNestedViewComponents, Element);
  // A 64-bit index lets i <= Minus1 terminate even when Minus1 is 0xFFFFFFFF, where a 32-bit index
  // would wrap forever.
  for (uint64_t i = 0; i <= Minus1; ++i) {
    if (StopDiscarding(Reader, i, kMaxNestedViewComponents)) break;
    const uint32_t id = Reader.Read10BitsDW();
    // Ids past index 1023 are consumed but dropped.
    if (i < kMaxNestedViewComponents) Ids[i] = id;
  }
}

}  // namespace

void Parse_mvc_scalable_nesting(TBitStream4& Reader, Tmvc_scalable_nesting& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("mvc_scalable_nesting");
  Tmvc_scalable_nesting& r = Record;
  r.operation_point_flag = Reader.Read1BitDW();
  // Exactly one of the two id lists is filled, chosen by operation_point_flag; the other array is
  // left untouched.
  if (r.operation_point_flag == 0) {
    r.all_view_components_in_au_flag = Reader.Read1BitDW();
    if (r.all_view_components_in_au_flag == 0) {
      r.num_view_components_minus1 = Reader.Read_ue();
      ReadViewIds(Reader, r.num_view_components_minus1, r.sei_view_id, overflow, "num_view_components_minus1");
    }
  } else {
    r.num_view_components_op_minus1 = Reader.Read_ue();
    ReadViewIds(Reader, r.num_view_components_op_minus1, r.sei_op_view_id, overflow, "num_view_components_op_minus1");
    r.sei_op_temporal_id = Reader.Read3BitsDW();
  }
  while (Reader.RemainBits() % 8 != 0) r.sei_nesting_zero_bit = Reader.Read1BitDW();
}

void Update_TreeView_mvc_scalable_nesting(TSyntaxTree& Tree, TNodeId Parent, const Tmvc_scalable_nesting& Record) {
  const Tmvc_scalable_nesting& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Flag("operation_point_flag", r.operation_point_flag);
  if (r.operation_point_flag == 0) {
    P.Flag("all_view_components_in_au_flag", r.all_view_components_in_au_flag);
    if (r.all_view_components_in_au_flag == 0) {
      P.Element("num_view_components_minus1", r.num_view_components_minus1, kVariableBits);
      ShowCut(P, uint64_t{r.num_view_components_minus1} + 1, kShown,
              [&](uint32_t i) { P.Element(IndexedName("sei_view_id", i), r.sei_view_id[i], 10); });
    }
  } else {
    P.Element("num_view_components_op_minus1", r.num_view_components_op_minus1, kVariableBits);
    ShowCut(P, uint64_t{r.num_view_components_op_minus1} + 1, kShown,
            [&](uint32_t i) { P.Element(IndexedName("sei_op_view_id", i), r.sei_op_view_id[i], 10); });
    P.Element("sei_op_temporal_id", r.sei_op_temporal_id, 3);
  }
  // The alignment bits appear as one node, whatever their number.
  P.Node("sei_nesting_zero_bit");
}

}  // namespace velarin
