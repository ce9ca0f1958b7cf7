// slice_header_in_scalable_extension( ): the slice header of SVC coded slice
// extensions (nal_unit_type 20 with svc_extension_flag 1).
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/dec_ref_base_pic_marking.h"
#include "syntax/dec_ref_pic_marking.h"
#include "syntax/nal_unit_header_svc_extension.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/pred_weight_table.h"
#include "syntax/ref_pic_list_modification.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_svc_extension.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// Fields of one scalable slice header, filled by Parse_slice_header_in_scalable_extension and read
// back by the tree builder. The capitalised members at the end follow the H.264 naming of derived
// variables rather than syntax elements.
struct Tslice_header_in_scalable_extension {
  uint32_t first_mb_in_slice;
  uint32_t slice_type;
  uint32_t pic_parameter_set_id;
  uint32_t colour_plane_id;
  uint32_t frame_num;
  uint32_t field_pic_flag;
  uint32_t bottom_field_flag;
  uint32_t idr_pic_id;
  uint32_t pic_order_cnt_lsb;
  // Signed members hold se(v) elements, which can be negative, so they are int32_t; flags and
  // ue(v) elements use uint32_t.
  int32_t delta_pic_order_cnt_bottom;
  // Two entries, matching the two delta_pic_order_cnt elements that H.264 allows in a slice
  // header.
  int32_t delta_pic_order_cnt[2];
  uint32_t redundant_pic_cnt;
  uint32_t direct_spatial_mv_pred_flag;
  uint32_t num_ref_idx_active_override_flag;
  uint32_t num_ref_idx_l0_active_minus1;
  uint32_t num_ref_idx_l1_active_minus1;
  // Nested structures are held by value, so the whole record, these included, is zeroed when a
  // caller assigns {} to it.
  Tref_pic_list_modification ref_pic_list_modification;
  uint32_t base_pred_weight_table_flag;
  Tpred_weight_table pred_weight_table;
  Tdec_ref_pic_marking dec_ref_pic_marking;
  uint32_t store_ref_base_pic_flag;
  Tdec_ref_base_pic_marking dec_ref_base_pic_marking;
  uint32_t cabac_init_idc;
  int32_t slice_qp_delta;
  uint32_t disable_deblocking_filter_idc;
  int32_t slice_alpha_c0_offset_div2;
  int32_t slice_beta_offset_div2;
  // H.264 derives the bit length of this element from PicSizeInMapUnits and SliceGroupChangeRate,
  // both kept at the end of this record.
  uint32_t slice_group_change_cycle;
  uint32_t ref_layer_dq_id;
  uint32_t disable_inter_layer_deblocking_filter_idc;
  int32_t inter_layer_slice_alpha_c0_offset_div2;
  int32_t inter_layer_slice_beta_offset_div2;
  uint32_t constrained_intra_resampling_flag;
  uint32_t ref_layer_chroma_phase_x_plus1_flag;
  uint32_t ref_layer_chroma_phase_y_plus1;
  int32_t scaled_ref_layer_left_offset;
  int32_t scaled_ref_layer_top_offset;
  int32_t scaled_ref_layer_right_offset;
  int32_t scaled_ref_layer_bottom_offset;
  uint32_t slice_skip_flag;
  uint32_t num_mbs_in_slice_minus1;
  uint32_t adaptive_base_mode_flag;
  uint32_t default_base_mode_flag;
  uint32_t adaptive_motion_prediction_flag;
  uint32_t default_motion_prediction_flag;
  uint32_t adaptive_residual_prediction_flag;
  uint32_t default_residual_prediction_flag;
  uint32_t tcoeff_level_prediction_flag;
  uint32_t scan_idx_start;
  uint32_t scan_idx_end;
  // These values are not read from the slice itself; H.264 computes them from the parameter sets,
  // and they sit here next to the elements whose presence or length they govern.
  uint32_t ChromaArrayType;
  int32_t PicWidthInMbs;
  int32_t PicHeightInMapUnits;
  int32_t PicSizeInMapUnits;
  int32_t SliceGroupChangeRate;
};

// SPS is the subset SPS's sequence data, SvcSPS its SVC extension. The
// reference picture marking takes its IDR form from the header's idr_flag. A
// nested structure longer than its record stops the parse (false).
bool Parse_slice_header_in_scalable_extension(TBitStream4& Reader, uint32_t nal_unit_type, uint32_t nal_ref_idc,
                                              Tslice_header_in_scalable_extension& Record,
                                              const Tseq_parameter_set_svc_extension& SvcSPS,
                                              const Tnal_unit_header_svc_extension& Header,
                                              const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS);
// Takes the same context arguments as the parse, so a caller should pass the header and parameter
// sets the Record was parsed with.
bool Update_TreeView_slice_header_in_scalable_extension(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_unit_type,
                                                        uint32_t nal_ref_idc,
                                                        const Tslice_header_in_scalable_extension& Record,
                                                        const Tseq_parameter_set_svc_extension& SvcSPS,
                                                        const Tnal_unit_header_svc_extension& Header,
                                                        const Tpic_parameter_set_rbsp& PPS,
                                                        const Tseq_parameter_set_rbsp& SPS);

}  // namespace velarin
