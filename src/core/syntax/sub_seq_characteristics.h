// sub_seq_characteristics( ) SEI (payloadType 12): duration, rates and the
// sub-sequences one sub-sequence refers to.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxReferencedSubSeqs = 256;

struct Tsub_seq_characteristics {
  uint32_t sub_seq_layer_num;
  uint32_t sub_seq_id;
  uint32_t duration_flag;
  uint32_t sub_seq_duration;
  uint32_t average_rate_flag;
  uint32_t accurate_statistics_flag;
  uint32_t average_bit_rate;
  uint32_t average_frame_rate;
  uint32_t num_referenced_subseqs;
  uint32_t ref_sub_seq_layer_num[kMaxReferencedSubSeqs];
  uint32_t ref_sub_seq_id[kMaxReferencedSubSeqs];
  uint32_t ref_sub_seq_direction[kMaxReferencedSubSeqs];
};

// More references than the record holds stop the payload after the count.
void Parse_sub_seq_characteristics(TBitStream4& Reader, Tsub_seq_characteristics& Record);
void Update_TreeView_sub_seq_characteristics(TSyntaxTree& Tree, TNodeId Parent, const Tsub_seq_characteristics& Record);

}  // namespace velarin
