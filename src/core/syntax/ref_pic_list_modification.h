// ref_pic_list_modification( ) of the slice header: the reordering commands of
// reference lists 0 and 1.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// Entries per list, the closing idc 3 included; list 1 starts at kModificationEntriesPerList.
constexpr uint32_t kModificationEntriesPerList = 34;
constexpr uint32_t kModificationEntries = 2 * kModificationEntriesPerList;

struct Tref_pic_list_modification {
  uint32_t ref_pic_list_modification_flag_l0;
  uint32_t modification_of_pic_nums_idc[kModificationEntries];
  uint32_t abs_diff_pic_num_minus1[kModificationEntries];
  uint32_t long_term_pic_num[kModificationEntries];
  uint32_t ref_pic_list_modification_flag_l1;
  // Entries stored for list 0 and list 1, the closing idc 3 included.
  uint32_t Count1;
  uint32_t Count2;
};

// A list longer than kModificationEntriesPerList stops the parse (false) after
// the entries that fit.
bool Parse_ref_pic_list_modification(TBitStream4& Reader, uint32_t slice_type, Tref_pic_list_modification& Record);
bool Update_TreeView_ref_pic_list_modification(TSyntaxTree& Tree, TNodeId Parent, uint32_t slice_type,
                                               const Tref_pic_list_modification& Record);
// False when a list was cut at the record's capacity, so nothing after it was read.
bool IsComplete(const Tref_pic_list_modification& Record);

}  // namespace velarin
