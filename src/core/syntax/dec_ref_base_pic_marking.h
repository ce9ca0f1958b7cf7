// dec_ref_base_pic_marking( ) of SVC prefix units and scalable slice headers:
// the memory management operations on base representations.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// Operations stored, the closing operation 0 included.
constexpr uint32_t kMaxBaseMarkingOperations = 1024;

struct Tdec_ref_base_pic_marking {
  uint32_t adaptive_ref_base_pic_marking_mode_flag;
  uint32_t memory_management_base_control_operation[kMaxBaseMarkingOperations];
  uint32_t difference_of_base_pic_nums_minus1[kMaxBaseMarkingOperations];
  uint32_t long_term_base_pic_num[kMaxBaseMarkingOperations];
  // Operations stored, the closing 0 included.
  uint32_t Count;
};

// More operations than the arrays hold stop the parse (false).
bool Parse_dec_ref_base_pic_marking(TBitStream4& Reader, Tdec_ref_base_pic_marking& Record);
// Shows the operations stored, then "..." when they were cut.
bool Update_TreeView_dec_ref_base_pic_marking(TSyntaxTree& Tree, TNodeId Parent,
                                              const Tdec_ref_base_pic_marking& Record);
// False when the operations were cut at the record's capacity, so nothing after them was read.
bool IsComplete(const Tdec_ref_base_pic_marking& Record);

}  // namespace velarin
