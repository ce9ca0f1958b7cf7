// dec_ref_pic_marking( ) of the slice header (also repeated by the
// dec_ref_pic_marking_repetition SEI): the IDR flags, or the adaptive memory
// management operations of a non-IDR reference picture.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// Operations stored per picture, the closing operation 0 included.
constexpr uint32_t kMaxMemoryManagementOperations = 1024;

struct Tdec_ref_pic_marking {
  uint32_t no_output_of_prior_pics_flag;
  uint32_t long_term_reference_flag;
  uint32_t adaptive_ref_pic_marking_mode_flag;
  uint32_t memory_management_control_operation[kMaxMemoryManagementOperations];
  uint32_t difference_of_pic_nums_minus1[kMaxMemoryManagementOperations];
  uint32_t long_term_pic_num[kMaxMemoryManagementOperations];
  uint32_t long_term_frame_idx[kMaxMemoryManagementOperations];
  uint32_t max_long_term_frame_idx_plus1[kMaxMemoryManagementOperations];
  // Operations stored, the closing 0 included.
  uint32_t Count;
};

// Reads the IDR form for nal_unit_type 5, the adaptive form otherwise. More
// operations than the arrays hold stop the parse (false); Count says how many
// were stored.
bool Parse_dec_ref_pic_marking(TBitStream4& Reader, uint32_t nal_unit_type, Tdec_ref_pic_marking& Record);
bool Update_TreeView_dec_ref_pic_marking(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_unit_type,
                                         const Tdec_ref_pic_marking& Record);
// False when the operations were cut at the record's capacity, so nothing after them was read.
bool IsComplete(const Tdec_ref_pic_marking& Record);

}  // namespace velarin
