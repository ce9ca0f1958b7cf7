// ref_pic_list_mvc_modification( ) of MVC coded slice extensions: the
// reference list commands, with the inter-view commands (idc 4 and 5).
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/ref_pic_list_modification.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tref_pic_list_mvc_modification {
  uint32_t ref_pic_list_modification_flag_l0;
  uint32_t modification_of_pic_nums_idc[kModificationEntries];
  uint32_t abs_diff_pic_num_minus1[kModificationEntries];
  uint32_t long_term_pic_num[kModificationEntries];
  uint32_t abs_diff_view_idx_minus1[kModificationEntries];
  uint32_t ref_pic_list_modification_flag_l1;
  // Entries stored for list 0 and list 1, the closing idc 3 included.
  uint32_t Count1;
  uint32_t Count2;
};

// A list longer than kModificationEntriesPerList stops the parse (false) after
// the entries that fit.
bool Parse_ref_pic_list_mvc_modification(TBitStream4& Reader, uint32_t slice_type,
                                         Tref_pic_list_mvc_modification& Record);
bool Update_TreeView_ref_pic_list_mvc_modification(TSyntaxTree& Tree, TNodeId Parent, uint32_t slice_type,
                                                   const Tref_pic_list_mvc_modification& Record);
// False when a list was cut at the record's capacity, so nothing after it was read.
bool IsComplete(const Tref_pic_list_mvc_modification& Record);

}  // namespace velarin
