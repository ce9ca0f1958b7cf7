// pred_weight_table( ) of the slice header: explicit weighted prediction
// weights and offsets per reference of lists 0 and 1.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// References per list: num_ref_idx_lX_active_minus1 is at most 31.
constexpr uint32_t kMaxWeightedReferences = 32;

struct Tpred_weight_table {
  uint32_t luma_log2_weight_denom;
  uint32_t chroma_log2_weight_denom;
  uint32_t luma_weight_l0_flag[kMaxWeightedReferences];
  int32_t luma_weight_l0[kMaxWeightedReferences];
  int32_t luma_offset_l0[kMaxWeightedReferences];
  uint32_t chroma_weight_l0_flag[kMaxWeightedReferences];
  int32_t chroma_weight_l0[kMaxWeightedReferences][2];
  int32_t chroma_offset_l0[kMaxWeightedReferences][2];
  uint32_t luma_weight_l1_flag[kMaxWeightedReferences];
  int32_t luma_weight_l1[kMaxWeightedReferences];
  int32_t luma_offset_l1[kMaxWeightedReferences];
  uint32_t chroma_weight_l1_flag[kMaxWeightedReferences];
  int32_t chroma_weight_l1[kMaxWeightedReferences][2];
  int32_t chroma_offset_l1[kMaxWeightedReferences][2];
  // References stored for list 0 and list 1.
  uint32_t Count1;
  uint32_t Count2;
};

// The counts are the slice's active reference counts. A list of more than
// kMaxWeightedReferences stops the parse (false) after the references that fit.
bool Parse_pred_weight_table(TBitStream4& Reader, uint32_t ChromaArrayType, uint32_t num_ref_idx_l0_active_minus1,
                             Tpred_weight_table& Record, uint32_t slice_type, uint32_t num_ref_idx_l1_active_minus1);
// Shows the references stored, then "..." in a list that was cut.
bool Update_TreeView_pred_weight_table(TSyntaxTree& Tree, TNodeId Parent, uint32_t ChromaArrayType,
                                       uint32_t num_ref_idx_l0_active_minus1, const Tpred_weight_table& Record,
                                       uint32_t slice_type, uint32_t num_ref_idx_l1_active_minus1);
// False when a list was cut at the record's capacity, so nothing after it was read.
bool IsComplete(const Tpred_weight_table& Record, uint32_t num_ref_idx_l0_active_minus1, uint32_t slice_type,
                uint32_t num_ref_idx_l1_active_minus1);

}  // namespace velarin
