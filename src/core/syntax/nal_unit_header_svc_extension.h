// nal_unit_header_svc_extension( ): the three header bytes of prefix NAL units
// and coded slice extensions of a scalable stream (svc_extension_flag 1).
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tnal_unit_header_svc_extension {
  uint32_t idr_flag;
  uint32_t priority_id;
  uint32_t no_inter_layer_pred_flag;
  uint32_t dependency_id;
  uint32_t quality_id;
  uint32_t temporal_id;
  uint32_t use_ref_base_pic_flag;
  uint32_t discardable_flag;
  uint32_t output_flag;
  uint32_t reserved_three_2bits;
};

// Reads the 23 bits after svc_extension_flag, which the caller has consumed.
bool Parse_nal_unit_header_svc_extension(TBitStream4& Reader, Tnal_unit_header_svc_extension& Record);
bool Update_TreeView_nal_unit_header_svc_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tnal_unit_header_svc_extension& Record);

}  // namespace velarin
