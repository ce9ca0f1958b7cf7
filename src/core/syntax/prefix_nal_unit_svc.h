// prefix_nal_unit_svc( ): the body of an SVC prefix NAL unit (nal_unit_type 14
// with svc_extension_flag 1).
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/dec_ref_base_pic_marking.h"
#include "syntax/nal_unit_header_svc_extension.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// Holds one parsed prefix body. The parse zeroes it first, so fields it skips stay 0.
struct Tprefix_nal_unit_svc {
  uint32_t store_ref_base_pic_flag;
  Tdec_ref_base_pic_marking dec_ref_base_pic_marking;
  uint32_t additional_prefix_nal_unit_extension_flag;
  // The last flag read.
  uint32_t additional_prefix_nal_unit_extension_data_flag;
};

// Returns false when the base picture marking fails to parse or when reading throws (logged). The
// record keeps what was read before that point.
bool Parse_prefix_nal_unit_svc(TBitStream4& Reader, uint32_t nal_ref_idc, const Tnal_unit_header_svc_extension& Header,
                               Tprefix_nal_unit_svc& Record);
// nal_ref_idc and Header must match those given to the parse, since they pick which fields are
// shown.
bool Update_TreeView_prefix_nal_unit_svc(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_ref_idc,
                                         const Tnal_unit_header_svc_extension& Header,
                                         const Tprefix_nal_unit_svc& Record);

}  // namespace velarin
