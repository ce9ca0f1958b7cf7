#include "syntax/dec_ref_pic_marking.h"

#include <algorithm>

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {

constexpr int kWidth = 38;
constexpr uint32_t kIdrNalUnitType = 5;
constexpr uint32_t kEndOfOperations = 0;

}  // namespace

bool Parse_dec_ref_pic_marking(TBitStream4& Reader, uint32_t nal_unit_type, Tdec_ref_pic_marking& Record) {
  try {
    Record = {};
    if (nal_unit_type == kIdrNalUnitType) {
      Record.no_output_of_prior_pics_flag = Reader.Read1BitDW();
      Record.long_term_reference_flag = Reader.Read1BitDW();
      return true;
    }
    Record.adaptive_ref_pic_marking_mode_flag = Reader.Read1BitDW();
    if (Record.adaptive_ref_pic_marking_mode_flag == 0) return true;
    while (Record.Count < kMaxMemoryManagementOperations) {
      const uint32_t i = Record.Count;
      const uint32_t operation = Reader.Read_ue();
      Record.memory_management_control_operation[i] = operation;
      if (operation == 1 || operation == 3) Record.difference_of_pic_nums_minus1[i] = Reader.Read_ue();
      if (operation == 2) Record.long_term_pic_num[i] = Reader.Read_ue();
      if (operation == 3 || operation == 6) Record.long_term_frame_idx[i] = Reader.Read_ue();
      if (operation == 4) Record.max_long_term_frame_idx_plus1[i] = Reader.Read_ue();
      ++Record.Count;
      if (operation == kEndOfOperations) return true;
    }
    Log("tsv: Error in Parse_dec_ref_pic_marking - too many operations.");
    return false;
  } catch (...) {
    Log("tsv: Error in Parse_dec_ref_pic_marking call...");
    return false;
  }
}

bool IsComplete(const Tdec_ref_pic_marking& Record) {
  const uint32_t count = std::min(Record.Count, kMaxMemoryManagementOperations);
  return count == 0 || Record.memory_management_control_operation[count - 1] == kEndOfOperations;
}

bool Update_TreeView_dec_ref_pic_marking(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_unit_type,
                                         const Tdec_ref_pic_marking& Record) {
  try {
    TTreeWriter out = TTreeWriter(Tree, Parent, kWidth).Under(Tree.AddChild(Parent, "dec_ref_pic_marking( )"));
    if (nal_unit_type == kIdrNalUnitType) {
      out.Flag("no_output_of_prior_pics_flag", Record.no_output_of_prior_pics_flag);
      out.Flag("long_term_reference_flag", Record.long_term_reference_flag);
      return true;
    }
    out.Flag("adaptive_ref_pic_marking_mode_flag", Record.adaptive_ref_pic_marking_mode_flag);
    if (Record.adaptive_ref_pic_marking_mode_flag == 0) return true;
    for (uint32_t i = 0; i < Record.Count && i < kMaxMemoryManagementOperations; ++i) {
      const uint32_t operation = Record.memory_management_control_operation[i];
      out.Element(IndexedName("memory_management_control_operation", i), operation, kVariableBits);
      if (operation == 1 || operation == 3)
        out.Element(IndexedName("difference_of_pic_nums_minus1", i), Record.difference_of_pic_nums_minus1[i],
                    kVariableBits);
      if (operation == 2) out.Element(IndexedName("long_term_pic_num", i), Record.long_term_pic_num[i], kVariableBits);
      if (operation == 3 || operation == 6)
        out.Element(IndexedName("long_term_frame_idx", i), Record.long_term_frame_idx[i], kVariableBits);
      if (operation == 4)
        out.Element(IndexedName("max_long_term_frame_idx_plus1", i), Record.max_long_term_frame_idx_plus1[i],
                    kVariableBits);
    }
    if (!IsComplete(Record)) out.Node("...");
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_dec_ref_pic_marking call...");
    return false;
  }
}

}  // namespace velarin
