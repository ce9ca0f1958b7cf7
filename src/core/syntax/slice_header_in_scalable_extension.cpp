#include "syntax/slice_header_in_scalable_extension.h"

#include <algorithm>

#include "log.h"
#include "syntax/extension_support.h"
#include "syntax/node_text.h"
#include "syntax/slice_header.h"

namespace velarin {
namespace {

constexpr int kWidth = 43;
constexpr uint32_t kIdrNalUnitType = 5;

enum class TKind { EP, EB, EI, Invalid };

TKind KindOf(uint32_t slice_type) {
  if (slice_type > 9) return TKind::Invalid;
  static constexpr TKind kKinds[] = {TKind::EP, TKind::EB, TKind::EI, TKind::Invalid, TKind::Invalid};
  return kKinds[slice_type % 5];
}


// What the parameter sets, the header extension and the elements read so far
// decide; shared by parser and presenter so that both always agree.
struct TLayout {
  TKind kind;
  bool separate_colour_plane, field_pic_flag_present, idr, poc_lsb_present, delta_poc_present, bottom_present,
      redundant_pic_cnt_present, base_layer, weighted, base_pred_weight_table_flag_present, pred_weight_table_present,
      base_marking_fields, base_marking_present, cabac_init_idc_present, deblocking_present,
      slice_group_change_cycle_present, inter_layer, inter_layer_prediction, scan_idx_present;
  int frame_num_bits, pic_order_cnt_lsb_bits;
  uint32_t num_ref_idx_l0_active_minus1, num_ref_idx_l1_active_minus1, marking_nal_unit_type;
};

TLayout Layout(uint32_t nal_unit_type, uint32_t nal_ref_idc, const Tslice_header_in_scalable_extension& r,
               const Tseq_parameter_set_svc_extension& svc, const Tnal_unit_header_svc_extension& h,
               const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS) {
  const Tseq_parameter_set_data& sps = SPS.seq_parameter_set_data;
  TLayout l{};
  l.kind = KindOf(r.slice_type);
  l.separate_colour_plane = sps.separate_colour_plane_flag == 1;
  l.frame_num_bits = Log2Bits(sps.log2_max_frame_num_minus4);
  l.pic_order_cnt_lsb_bits = Log2Bits(sps.log2_max_pic_order_cnt_lsb_minus4);
  l.field_pic_flag_present = sps.frame_mbs_only_flag == 0;
  l.idr = h.idr_flag != 0;
  l.poc_lsb_present = sps.pic_order_cnt_type == 0;
  l.delta_poc_present = sps.pic_order_cnt_type == 1 && sps.delta_pic_order_always_zero_flag == 0;
  l.bottom_present = PPS.bottom_field_pic_order_in_frame_present_flag == 1 && r.field_pic_flag == 0;
  l.redundant_pic_cnt_present = PPS.redundant_pic_cnt_present_flag == 1;
  l.base_layer = h.quality_id == 0;
  const bool override = r.num_ref_idx_active_override_flag != 0;
  l.num_ref_idx_l0_active_minus1 = override ? r.num_ref_idx_l0_active_minus1 : PPS.num_ref_idx_l0_default_active_minus1;
  l.num_ref_idx_l1_active_minus1 = override ? r.num_ref_idx_l1_active_minus1 : PPS.num_ref_idx_l1_default_active_minus1;
  l.weighted =
      (PPS.weighted_pred_flag == 1 && l.kind == TKind::EP) || (PPS.weighted_bipred_idc == 1 && l.kind == TKind::EB);
  l.base_pred_weight_table_flag_present = l.weighted && h.no_inter_layer_pred_flag == 0;
  l.pred_weight_table_present = l.weighted && (h.no_inter_layer_pred_flag != 0 || r.base_pred_weight_table_flag == 0);
  // H.264 takes the IDR form of the marking from IdrPicFlag, which idr_flag gives here.
  l.marking_nal_unit_type = l.idr ? kIdrNalUnitType : nal_unit_type;
  l.base_marking_fields = nal_ref_idc != 0 && svc.slice_header_restriction_flag == 0;
  l.base_marking_present =
      l.base_marking_fields && (h.use_ref_base_pic_flag != 0 || r.store_ref_base_pic_flag != 0) && h.idr_flag == 0;
  l.cabac_init_idc_present = PPS.entropy_coding_mode_flag == 1 && l.kind != TKind::EI;
  l.deblocking_present = PPS.deblocking_filter_control_present_flag == 1;
  l.slice_group_change_cycle_present =
      PPS.num_slice_groups_minus1 > 0 && PPS.slice_group_map_type >= 3 && PPS.slice_group_map_type <= 5;
  l.inter_layer = h.no_inter_layer_pred_flag == 0;
  l.inter_layer_prediction = l.inter_layer && h.quality_id == 0;
  l.scan_idx_present = svc.slice_header_restriction_flag == 0 && r.slice_skip_flag == 0;
  return l;
}

bool HasRefs(TKind kind) { return kind == TKind::EP || kind == TKind::EB; }

// Everything from the reference list modification on, while quality_id is 0;
// false when a nested structure was cut.
bool ParseBaseLayerTail(TBitStream4& R, uint32_t nal_ref_idc, Tslice_header_in_scalable_extension& r,
                        const TLayout& first, const Tseq_parameter_set_svc_extension& svc,
                        const Tnal_unit_header_svc_extension& h, const Tpic_parameter_set_rbsp& PPS,
                        const Tseq_parameter_set_rbsp& SPS, uint32_t nal_unit_type) {
  if (!Parse_ref_pic_list_modification(R, r.slice_type, r.ref_pic_list_modification)) return false;
  if (first.base_pred_weight_table_flag_present) r.base_pred_weight_table_flag = R.Read1BitDW();
  TLayout l = Layout(nal_unit_type, nal_ref_idc, r, svc, h, PPS, SPS);
  if (l.pred_weight_table_present &&
      !Parse_pred_weight_table(R, r.ChromaArrayType, l.num_ref_idx_l0_active_minus1, r.pred_weight_table, r.slice_type,
                               l.num_ref_idx_l1_active_minus1))
    return false;
  if (nal_ref_idc == 0) return true;
  if (!Parse_dec_ref_pic_marking(R, l.marking_nal_unit_type, r.dec_ref_pic_marking)) return false;
  if (l.base_marking_fields) {
    r.store_ref_base_pic_flag = R.Read1BitDW();
    l = Layout(nal_unit_type, nal_ref_idc, r, svc, h, PPS, SPS);
    if (l.base_marking_present && !Parse_dec_ref_base_pic_marking(R, r.dec_ref_base_pic_marking)) return false;
  }
  return true;
}

}  // namespace

bool Parse_slice_header_in_scalable_extension(TBitStream4& Reader, uint32_t nal_unit_type, uint32_t nal_ref_idc,
                                              Tslice_header_in_scalable_extension& Record,
                                              const Tseq_parameter_set_svc_extension& SvcSPS,
                                              const Tnal_unit_header_svc_extension& Header,
                                              const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS) {
  try {
    Tslice_header_in_scalable_extension& r = Record;
    TBitStream4& R = Reader;
    r = {};
    const Tseq_parameter_set_data& sps = SPS.seq_parameter_set_data;
    r.ChromaArrayType = sps.separate_colour_plane_flag == 1 ? 0 : sps.chroma_format_idc;
    r.first_mb_in_slice = R.Read_ue();
    r.slice_type = R.Read_ue();
    r.pic_parameter_set_id = R.Read_ue();
    TLayout l = Layout(nal_unit_type, nal_ref_idc, r, SvcSPS, Header, PPS, SPS);
    if (l.separate_colour_plane) r.colour_plane_id = R.Read2BitsDW();
    r.frame_num = R.ReadUpTo32BitsDW(l.frame_num_bits);
    if (l.field_pic_flag_present) {
      r.field_pic_flag = R.Read1BitDW();
      if (r.field_pic_flag != 0) r.bottom_field_flag = R.Read1BitDW();
    }
    if (l.idr) r.idr_pic_id = R.Read_ue();
    l = Layout(nal_unit_type, nal_ref_idc, r, SvcSPS, Header, PPS, SPS);
    if (l.poc_lsb_present) {
      r.pic_order_cnt_lsb = R.ReadUpTo32BitsDW(l.pic_order_cnt_lsb_bits);
      if (l.bottom_present) r.delta_pic_order_cnt_bottom = R.Read_se();
    }
    if (l.delta_poc_present) {
      r.delta_pic_order_cnt[0] = R.Read_se();
      if (l.bottom_present) r.delta_pic_order_cnt[1] = R.Read_se();
    }
    if (l.redundant_pic_cnt_present) r.redundant_pic_cnt = R.Read_ue();
    if (l.base_layer) {
      if (l.kind == TKind::EB) r.direct_spatial_mv_pred_flag = R.Read1BitDW();
      if (HasRefs(l.kind)) {
        r.num_ref_idx_active_override_flag = R.Read1BitDW();
        if (r.num_ref_idx_active_override_flag != 0) {
          r.num_ref_idx_l0_active_minus1 = R.Read_ue();
          if (l.kind == TKind::EB) r.num_ref_idx_l1_active_minus1 = R.Read_ue();
        }
      }
      l = Layout(nal_unit_type, nal_ref_idc, r, SvcSPS, Header, PPS, SPS);
      if (!ParseBaseLayerTail(R, nal_ref_idc, r, l, SvcSPS, Header, PPS, SPS, nal_unit_type)) return false;
    }
    if (l.cabac_init_idc_present) r.cabac_init_idc = R.Read_ue();
    r.slice_qp_delta = R.Read_se();
    if (l.deblocking_present) {
      r.disable_deblocking_filter_idc = R.Read_ue();
      if (r.disable_deblocking_filter_idc != 1) {
        r.slice_alpha_c0_offset_div2 = R.Read_se();
        r.slice_beta_offset_div2 = R.Read_se();
      }
    }
    if (l.slice_group_change_cycle_present) {
      r.PicWidthInMbs = sps.PicWidthInMbs;
      r.PicHeightInMapUnits = sps.PicHeightInMapUnits;
      r.PicSizeInMapUnits = sps.PicSizeInMapUnits;
      r.SliceGroupChangeRate = static_cast<int32_t>(PPS.SliceGroupChangeRate);
      r.slice_group_change_cycle =
          R.ReadUpTo32BitsDW(SliceGroupChangeCycleBits(r.PicSizeInMapUnits, r.SliceGroupChangeRate));
    }
    if (l.inter_layer_prediction) {
      r.ref_layer_dq_id = R.Read_ue();
      if (SvcSPS.inter_layer_deblocking_filter_control_present_flag != 0) {
        r.disable_inter_layer_deblocking_filter_idc = R.Read_ue();
        if (r.disable_inter_layer_deblocking_filter_idc != 1) {
          r.inter_layer_slice_alpha_c0_offset_div2 = R.Read_se();
          r.inter_layer_slice_beta_offset_div2 = R.Read_se();
        }
      }
      r.constrained_intra_resampling_flag = R.Read1BitDW();
      if (SvcSPS.extended_spatial_scalability_idc == 2) {
        if (r.ChromaArrayType > 0) {
          r.ref_layer_chroma_phase_x_plus1_flag = R.Read1BitDW();
          r.ref_layer_chroma_phase_y_plus1 = R.Read2BitsDW();
        }
        r.scaled_ref_layer_left_offset = R.Read_se();
        r.scaled_ref_layer_top_offset = R.Read_se();
        r.scaled_ref_layer_right_offset = R.Read_se();
        r.scaled_ref_layer_bottom_offset = R.Read_se();
      }
    }
    if (l.inter_layer) {
      r.slice_skip_flag = R.Read1BitDW();
      if (r.slice_skip_flag != 0) {
        r.num_mbs_in_slice_minus1 = R.Read_ue();
      } else {
        r.adaptive_base_mode_flag = R.Read1BitDW();
        if (r.adaptive_base_mode_flag == 0) r.default_base_mode_flag = R.Read1BitDW();
        if (r.default_base_mode_flag == 0) {
          r.adaptive_motion_prediction_flag = R.Read1BitDW();
          if (r.adaptive_motion_prediction_flag == 0) r.default_motion_prediction_flag = R.Read1BitDW();
        }
        r.adaptive_residual_prediction_flag = R.Read1BitDW();
        if (r.adaptive_residual_prediction_flag == 0) r.default_residual_prediction_flag = R.Read1BitDW();
      }
      if (SvcSPS.adaptive_tcoeff_level_prediction_flag != 0) r.tcoeff_level_prediction_flag = R.Read1BitDW();
    }
    if (SvcSPS.slice_header_restriction_flag == 0 && r.slice_skip_flag == 0) {
      r.scan_idx_start = R.Read4BitsDW();
      r.scan_idx_end = R.Read4BitsDW();
    }
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_slice_header_in_scalable_extension call...");
    return false;
  }
}

bool Update_TreeView_slice_header_in_scalable_extension(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_unit_type,
                                                        uint32_t nal_ref_idc,
                                                        const Tslice_header_in_scalable_extension& Record,
                                                        const Tseq_parameter_set_svc_extension& SvcSPS,
                                                        const Tnal_unit_header_svc_extension& Header,
                                                        const Tpic_parameter_set_rbsp& PPS,
                                                        const Tseq_parameter_set_rbsp& SPS) {
  try {
    const Tslice_header_in_scalable_extension& r = Record;
    const TNodeId node = Tree.AddChild(Parent, "slice_header_in_scalable_extension( )");
    Tree.Expand(node);
    TTreeWriter out(Tree, node, kWidth);
    const TLayout l = Layout(nal_unit_type, nal_ref_idc, r, SvcSPS, Header, PPS, SPS);
    const auto flag = [&](const char* name, uint32_t value) { CompactFlag(out, name, value); };
    out.Element("first_mb_in_slice", r.first_mb_in_slice, kVariableBits);
    out.Element("slice_type", r.slice_type, kVariableBits);
    out.Element("pic_parameter_set_id", r.pic_parameter_set_id, kVariableBits);
    if (l.separate_colour_plane) out.Element("colour_plane_id", r.colour_plane_id, 2);
    out.Element("frame_num", r.frame_num, l.frame_num_bits);
    if (l.field_pic_flag_present) {
      flag("field_pic_flag", r.field_pic_flag);
      if (r.field_pic_flag != 0) flag("bottom_field_flag", r.bottom_field_flag);
    }
    if (l.idr) out.Element("idr_pic_id", r.idr_pic_id, kVariableBits);
    if (l.poc_lsb_present) {
      out.Element("pic_order_cnt_lsb", r.pic_order_cnt_lsb, l.pic_order_cnt_lsb_bits);
      if (l.bottom_present) out.Signed("delta_pic_order_cnt_bottom", r.delta_pic_order_cnt_bottom);
    }
    if (l.delta_poc_present) {
      out.Signed("delta_pic_order_cnt[0]", r.delta_pic_order_cnt[0]);
      if (l.bottom_present) out.Signed("delta_pic_order_cnt[1]", r.delta_pic_order_cnt[1]);
    }
    if (l.redundant_pic_cnt_present) out.Element("redundant_pic_cnt", r.redundant_pic_cnt, kVariableBits);
    if (l.base_layer) {
      if (l.kind == TKind::EB) flag("direct_spatial_mv_pred_flag", r.direct_spatial_mv_pred_flag);
      if (HasRefs(l.kind)) {
        flag("num_ref_idx_active_override_flag", r.num_ref_idx_active_override_flag);
        if (r.num_ref_idx_active_override_flag != 0) {
          out.Element("num_ref_idx_l0_active_minus1", r.num_ref_idx_l0_active_minus1, kVariableBits);
          if (l.kind == TKind::EB)
            out.Element("num_ref_idx_l1_active_minus1", r.num_ref_idx_l1_active_minus1, kVariableBits);
        }
      }
      // A nested structure that was cut ended the parse; the tree ends there too.
      Update_TreeView_ref_pic_list_modification(Tree, node, r.slice_type, r.ref_pic_list_modification);
      bool complete = IsComplete(r.ref_pic_list_modification);
      if (complete && l.base_pred_weight_table_flag_present)
        flag("base_pred_weight_table_flag", r.base_pred_weight_table_flag);
      if (complete && l.pred_weight_table_present) {
        Update_TreeView_pred_weight_table(Tree, node, r.ChromaArrayType, l.num_ref_idx_l0_active_minus1,
                                          r.pred_weight_table, r.slice_type, l.num_ref_idx_l1_active_minus1);
        complete = IsComplete(r.pred_weight_table, l.num_ref_idx_l0_active_minus1, r.slice_type,
                              l.num_ref_idx_l1_active_minus1);
      }
      if (complete && nal_ref_idc != 0) {
        Update_TreeView_dec_ref_pic_marking(Tree, node, l.marking_nal_unit_type, r.dec_ref_pic_marking);
        complete = IsComplete(r.dec_ref_pic_marking);
        if (complete && l.base_marking_fields) {
          flag("store_ref_base_pic_flag", r.store_ref_base_pic_flag);
          if (l.base_marking_present) {
            Update_TreeView_dec_ref_base_pic_marking(Tree, node, r.dec_ref_base_pic_marking);
            complete = IsComplete(r.dec_ref_base_pic_marking);
          }
        }
      }
      if (!complete) {
        out.Node("...");
        return true;
      }
    }
    if (l.cabac_init_idc_present) out.Element("cabac_init_idc", r.cabac_init_idc, kVariableBits);
    out.Signed("slice_qp_delta", r.slice_qp_delta);
    if (l.deblocking_present) {
      out.Element("disable_deblocking_filter_idc", r.disable_deblocking_filter_idc, kVariableBits);
      if (r.disable_deblocking_filter_idc != 1) {
        out.Signed("slice_alpha_c0_offset_div2", r.slice_alpha_c0_offset_div2);
        out.Signed("slice_beta_offset_div2", r.slice_beta_offset_div2);
      }
    }
    if (l.slice_group_change_cycle_present)
      out.Element("slice_group_change_cycle", r.slice_group_change_cycle,
                  SliceGroupChangeCycleBits(r.PicSizeInMapUnits, r.SliceGroupChangeRate));
    if (l.inter_layer_prediction) {
      out.Element("ref_layer_dq_id", r.ref_layer_dq_id, kVariableBits);
      if (SvcSPS.inter_layer_deblocking_filter_control_present_flag != 0) {
        out.Element("disable_inter_layer_deblocking_filter_idc", r.disable_inter_layer_deblocking_filter_idc,
                    kVariableBits);
        if (r.disable_inter_layer_deblocking_filter_idc != 1) {
          out.Signed("inter_layer_slice_alpha_c0_offset_div2", r.inter_layer_slice_alpha_c0_offset_div2);
          out.Signed("inter_layer_slice_beta_offset_div2", r.inter_layer_slice_beta_offset_div2);
        }
      }
      flag("constrained_intra_resampling_flag", r.constrained_intra_resampling_flag);
      if (SvcSPS.extended_spatial_scalability_idc == 2) {
        if (r.ChromaArrayType > 0) {
          flag("ref_layer_chroma_phase_x_plus1_flag", r.ref_layer_chroma_phase_x_plus1_flag);
          out.Element("ref_layer_chroma_phase_y_plus1", r.ref_layer_chroma_phase_y_plus1, 2);
        }
        out.Signed("scaled_ref_layer_left_offset", r.scaled_ref_layer_left_offset);
        out.Signed("scaled_ref_layer_top_offset", r.scaled_ref_layer_top_offset);
        out.Signed("scaled_ref_layer_right_offset", r.scaled_ref_layer_right_offset);
        out.Signed("scaled_ref_layer_bottom_offset", r.scaled_ref_layer_bottom_offset);
      }
    }
    if (l.inter_layer) {
      flag("slice_skip_flag", r.slice_skip_flag);
      if (r.slice_skip_flag != 0) {
        out.Element("num_mbs_in_slice_minus1", r.num_mbs_in_slice_minus1, kVariableBits);
      } else {
        flag("adaptive_base_mode_flag", r.adaptive_base_mode_flag);
        if (r.adaptive_base_mode_flag == 0) flag("default_base_mode_flag", r.default_base_mode_flag);
        if (r.default_base_mode_flag == 0) {
          flag("adaptive_motion_prediction_flag", r.adaptive_motion_prediction_flag);
          if (r.adaptive_motion_prediction_flag == 0)
            flag("default_motion_prediction_flag", r.default_motion_prediction_flag);
        }
        flag("adaptive_residual_prediction_flag", r.adaptive_residual_prediction_flag);
        if (r.adaptive_residual_prediction_flag == 0)
          flag("default_residual_prediction_flag", r.default_residual_prediction_flag);
      }
      if (SvcSPS.adaptive_tcoeff_level_prediction_flag != 0)
        flag("tcoeff_level_prediction_flag", r.tcoeff_level_prediction_flag);
    }
    if (l.scan_idx_present) {
      out.Element("scan_idx_start", r.scan_idx_start, kVariableBits);
      out.Element("scan_idx_end", r.scan_idx_end, kVariableBits);
    }
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_slice_header_in_scalable_extension call...");
    return false;
  }
}

}  // namespace velarin
