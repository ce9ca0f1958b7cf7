// base_view_temporal_hrd( ) SEI (payloadType 44): timing and HRD per temporal
// layer of the MVC base view; one NAL and one VCL HRD record serve all layers.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/base_layer_temporal_hrd.h"
#include "syntax/hrd_parameters.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tbase_view_temporal_hrd {
  uint32_t num_of_temporal_layers_in_base_view_minus1;
  uint32_t sei_mvc_temporal_id[kMaxBaseTemporalLayers];
  uint32_t sei_mvc_timing_info_present_flag[kMaxBaseTemporalLayers];
  uint32_t sei_mvc_num_units_in_tick[kMaxBaseTemporalLayers];
  uint32_t sei_mvc_time_scale[kMaxBaseTemporalLayers];
  uint32_t sei_mvc_fixed_frame_rate_flag[kMaxBaseTemporalLayers];
  uint32_t sei_mvc_nal_hrd_parameters_present_flag[kMaxBaseTemporalLayers];
  Thrd_parameters hrd_parameters_nal;
  uint32_t sei_mvc_vcl_hrd_parameters_present_flag[kMaxBaseTemporalLayers];
  Thrd_parameters hrd_parameters_vcl;
  uint32_t sei_mvc_low_delay_hrd_flag[kMaxBaseTemporalLayers];
  uint32_t sei_mvc_pic_struct_present_flag[kMaxBaseTemporalLayers];
};

// More temporal layers than the arrays hold, or an HRD whose cpb_cnt_minus1
// exceeds its arrays, end the payload there.
void Parse_base_view_temporal_hrd(TBitStream4& Reader, Tbase_view_temporal_hrd& Record);
void Update_TreeView_base_view_temporal_hrd(TSyntaxTree& Tree, TNodeId Parent, const Tbase_view_temporal_hrd& Record);

}  // namespace velarin
