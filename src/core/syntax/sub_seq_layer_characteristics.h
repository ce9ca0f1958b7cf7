// sub_seq_layer_characteristics( ) SEI (payloadType 11): bit and frame rates
// per sub-sequence layer.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// num_sub_seq_layers_minus1 is 0..255.
constexpr uint32_t kMaxSubSeqLayers = 256;

struct Tsub_seq_layer_characteristics {
  uint32_t num_sub_seq_layers_minus1;
  uint32_t accurate_statistics_flag[kMaxSubSeqLayers];
  uint32_t average_bit_rate[kMaxSubSeqLayers];
  uint32_t average_frame_rate[kMaxSubSeqLayers];
};

// More layers than the record holds stop the payload after the count.
void Parse_sub_seq_layer_characteristics(TBitStream4& Reader, Tsub_seq_layer_characteristics& Record);
void Update_TreeView_sub_seq_layer_characteristics(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tsub_seq_layer_characteristics& Record);

}  // namespace velarin
