// seq_parameter_set_svc_extension( ) of the subset SPS: inter-layer
// deblocking, chroma phases and the scaled reference layer offsets.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tseq_parameter_set_svc_extension {
  uint32_t inter_layer_deblocking_filter_control_present_flag;
  uint32_t extended_spatial_scalability_idc;
  uint32_t chroma_phase_x_plus1_flag;
  uint32_t chroma_phase_y_plus1;
  uint32_t seq_ref_layer_chroma_phase_x_plus1_flag;
  uint32_t seq_ref_layer_chroma_phase_y_plus1;
  int32_t seq_scaled_ref_layer_left_offset;
  int32_t seq_scaled_ref_layer_top_offset;
  int32_t seq_scaled_ref_layer_right_offset;
  int32_t seq_scaled_ref_layer_bottom_offset;
  uint32_t seq_tcoeff_level_prediction_flag;
  uint32_t adaptive_tcoeff_level_prediction_flag;
  uint32_t slice_header_restriction_flag;
};

// ChromaArrayType is that of the subset SPS's seq_parameter_set_data.
bool Parse_seq_parameter_set_svc_extension(TBitStream4& Reader, uint32_t ChromaArrayType,
                                           Tseq_parameter_set_svc_extension& Record);
bool Update_TreeView_seq_parameter_set_svc_extension(TSyntaxTree& Tree, TNodeId Parent, uint32_t ChromaArrayType,
                                                     const Tseq_parameter_set_svc_extension& Record);

}  // namespace velarin
