#include "syntax/dec_ref_base_pic_marking.h"

#include <algorithm>

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kWidth = 42;
constexpr uint32_t kEndOfOperations = 0;
}  // namespace

bool Parse_dec_ref_base_pic_marking(TBitStream4& Reader, Tdec_ref_base_pic_marking& Record) {
  try {
    Record = {};
    Record.adaptive_ref_base_pic_marking_mode_flag = Reader.Read1BitDW();
    if (Record.adaptive_ref_base_pic_marking_mode_flag == 0) return true;
    while (Record.Count < kMaxBaseMarkingOperations) {
      const uint32_t i = Record.Count;
      const uint32_t operation = Reader.Read_ue();
      Record.memory_management_base_control_operation[i] = operation;
      if (operation == 1) Record.difference_of_base_pic_nums_minus1[i] = Reader.Read_ue();
      if (operation == 2) Record.long_term_base_pic_num[i] = Reader.Read_ue();
      ++Record.Count;
      if (operation == kEndOfOperations) return true;
    }
    Log("tsv: Error in Parse_dec_ref_base_pic_marking - too many operations.");
    return false;
  } catch (...) {
    Log("tsv: Error in Parse_dec_ref_base_pic_marking call...");
    return false;
  }
}

bool IsComplete(const Tdec_ref_base_pic_marking& Record) {
  const uint32_t count = std::min(Record.Count, kMaxBaseMarkingOperations);
  return count == 0 || Record.memory_management_base_control_operation[count - 1] == kEndOfOperations;
}

bool Update_TreeView_dec_ref_base_pic_marking(TSyntaxTree& Tree, TNodeId Parent,
                                              const Tdec_ref_base_pic_marking& Record) {
  try {
    TTreeWriter out(Tree, Tree.AddChild(Parent, "dec_ref_base_pic_marking( )"), kWidth);
    out.Flag("adaptive_ref_base_pic_marking_mode_flag", Record.adaptive_ref_base_pic_marking_mode_flag);
    if (Record.adaptive_ref_base_pic_marking_mode_flag == 0) return true;
    for (uint32_t i = 0; i < Record.Count && i < kMaxBaseMarkingOperations; ++i) {
      const uint32_t operation = Record.memory_management_base_control_operation[i];
      out.Element(IndexedName("memory_management_base_control_operation", i), operation, kVariableBits);
      if (operation == 1)
        out.Element(IndexedName("difference_of_base_pic_nums_minus1", i), Record.difference_of_base_pic_nums_minus1[i],
                    kVariableBits);
      if (operation == 2)
        out.Element(IndexedName("long_term_base_pic_num", i), Record.long_term_base_pic_num[i], kVariableBits);
    }
    if (!IsComplete(Record)) out.Node("...");
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_dec_ref_base_pic_marking call...");
    return false;
  }
}

}  // namespace velarin
