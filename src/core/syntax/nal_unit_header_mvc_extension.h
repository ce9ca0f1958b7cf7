// nal_unit_header_mvc_extension( ): the three header bytes of prefix NAL units
// and coded slice extensions of a multiview stream (svc_extension_flag 0).
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tnal_unit_header_mvc_extension {
  uint32_t non_idr_flag;
  uint32_t priority_id;
  uint32_t view_id;
  uint32_t temporal_id;
  uint32_t anchor_pic_flag;
  uint32_t inter_view_flag;
  uint32_t reserved_one_bit;
};

// Reads the 23 bits after svc_extension_flag, which the caller has consumed.
bool Parse_nal_unit_header_mvc_extension(TBitStream4& Reader, Tnal_unit_header_mvc_extension& Record);
bool Update_TreeView_nal_unit_header_mvc_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tnal_unit_header_mvc_extension& Record);

}  // namespace velarin
