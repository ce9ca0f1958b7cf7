// slice_header( ) of coded slices. Which elements exist and how wide frame_num
// and pic_order_cnt_lsb are come from the governing SPS and PPS records.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/dec_ref_pic_marking.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/pred_weight_table.h"
#include "syntax/ref_pic_list_modification.h"
#include "syntax/ref_pic_list_mvc_modification.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tslice_header {
  uint32_t first_mb_in_slice;
  uint32_t slice_type;
  uint32_t pic_parameter_set_id;
  uint32_t colour_plane_id;
  uint32_t frame_num;
  uint32_t field_pic_flag;
  uint32_t bottom_field_flag;
  uint32_t idr_pic_id;
  uint32_t pic_order_cnt_lsb;
  int32_t delta_pic_order_cnt_bottom;
  int32_t delta_pic_order_cnt[2];
  uint32_t redundant_pic_cnt;
  uint32_t direct_spatial_mv_pred_flag;
  uint32_t num_ref_idx_active_override_flag;
  uint32_t num_ref_idx_l0_active_minus1;
  uint32_t num_ref_idx_l1_active_minus1;
  Tref_pic_list_mvc_modification ref_pic_list_mvc_modification;
  Tref_pic_list_modification ref_pic_list_modification;
  Tpred_weight_table pred_weight_table;
  Tdec_ref_pic_marking dec_ref_pic_marking;
  uint32_t cabac_init_idc;
  int32_t slice_qp_delta;
  uint32_t sp_for_switch_flag;
  int32_t slice_qs_delta;
  uint32_t disable_deblocking_filter_idc;
  int32_t slice_alpha_c0_offset_div2;
  int32_t slice_beta_offset_div2;
  uint32_t slice_group_change_cycle;
};

// non_idr_flag comes from the MVC NAL header extension and counts only for
// nal_unit_type 20, where it (not the type) tells an IDR view component.
// A nested structure longer than its record stops the parse there (false).
bool Parse_slice_header(TBitStream4& Reader, uint32_t nal_unit_type, uint32_t nal_ref_idc, Tslice_header& Record,
                        const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS,
                        uint32_t non_idr_flag = 1);
// Adds "slice_header()"; after a nested structure that was cut it shows "..."
// in place of the elements that were not read.
bool Update_TreeView_slice_header(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_unit_type,
                                  const Tslice_header& Record, const Tpic_parameter_set_rbsp& PPS,
                                  const Tseq_parameter_set_rbsp& SPS, uint32_t nal_ref_idc, uint32_t non_idr_flag = 1);

// Width of frame_num and pic_order_cnt_lsb from their log2_max_..._minus4:
// the value + 4 without wrapping, clamped to what the reader takes in one read.
int Log2Bits(uint32_t minus4);

// num_ref_idx_l0_active_minus1 (List 0) or _l1_ (List 1) in force for the
// slice: its own when it overrides the PPS, else the PPS default.
uint32_t NumRefIdxActiveMinus1(const Tslice_header& Record, const Tpic_parameter_set_rbsp& PPS, int List);

// Width of slice_group_change_cycle: Ceil(Log2(PicSizeInMapUnits / SliceGroupChangeRate + 1)), at most 32.
int SliceGroupChangeCycleBits(int64_t PicSizeInMapUnits, int64_t SliceGroupChangeRate);

}  // namespace velarin
