#include "syntax/operation_point_not_present.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
constexpr uint32_t kShown = 16;
}  // namespace

void Parse_operation_point_not_present(TBitStream4& Reader, Toperation_point_not_present& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("operation_point_not_present");
  Record.num_operation_points = Reader.Read_ue();
  ReadUeList(Reader, Record.num_operation_points, Record.operation_point_not_present_id, overflow,
             "num_operation_points");
}

void Update_TreeView_operation_point_not_present(TSyntaxTree& Tree, TNodeId Parent,
                                                 const Toperation_point_not_present& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  TTreeWriter ids = P.Under(P.Element("num_operation_points", Record.num_operation_points, kVariableBits));
  ShowCut(ids, Record.num_operation_points, kShown, [&](uint32_t k) {
    ids.Element(IndexedName("operation_point_not_present_id", k), Record.operation_point_not_present_id[k],
                kVariableBits);
  });
}

}  // namespace velarin
