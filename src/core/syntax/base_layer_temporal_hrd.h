// base_layer_temporal_hrd( ) SEI (payloadType 31): timing and HRD per temporal
// layer of the SVC base layer.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/hrd_parameters.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxBaseTemporalLayers = 8;

struct Tbase_layer_temporal_hrd {
  uint32_t num_of_temporal_layers_in_base_layer_minus1;
  uint32_t sei_temporal_id[kMaxBaseTemporalLayers];
  uint32_t sei_timing_info_present_flag[kMaxBaseTemporalLayers];
  uint32_t sei_num_units_in_tick[kMaxBaseTemporalLayers];
  uint32_t sei_time_scale[kMaxBaseTemporalLayers];
  uint32_t sei_fixed_frame_rate_flag[kMaxBaseTemporalLayers];
  uint32_t sei_nal_hrd_parameters_present_flag[kMaxBaseTemporalLayers];
  // Index i: layer i's NAL HRD; index 8 + i: its VCL HRD.
  Thrd_parameters hrd_parameters[2 * kMaxBaseTemporalLayers];
  uint32_t sei_vcl_hrd_parameters_present_flag[kMaxBaseTemporalLayers];
  uint32_t sei_low_delay_hrd_flag[kMaxBaseTemporalLayers];
  uint32_t sei_pic_struct_present_flag[kMaxBaseTemporalLayers];
};

// More temporal layers than the arrays hold, or an HRD whose cpb_cnt_minus1
// exceeds its arrays, end the payload there.
void Parse_base_layer_temporal_hrd(TBitStream4& Reader, Tbase_layer_temporal_hrd& Record);
void Update_TreeView_base_layer_temporal_hrd(TSyntaxTree& Tree, TNodeId Parent, const Tbase_layer_temporal_hrd& Record);

}  // namespace velarin
