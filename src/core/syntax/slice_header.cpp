#include "syntax/slice_header.h"

#include <algorithm>

#include "log.h"
#include "syntax/node_text.h"
#include "syntax/slice_type.h"

namespace velarin {
namespace {

constexpr int kWidth = 38;
constexpr uint32_t kIdrNalUnitType = 5;
constexpr uint32_t kCodedSliceExtension = 20;
constexpr int kMaxElementBits = 32;

enum class TSliceKind { P, B, I, SP, SI, Invalid };

TSliceKind KindOf(uint32_t slice_type) {
  static constexpr TSliceKind kKinds[] = {TSliceKind::P, TSliceKind::B, TSliceKind::I, TSliceKind::SP, TSliceKind::SI};
  return slice_type <= 9 ? kKinds[slice_type % 5] : TSliceKind::Invalid;
}

// What the SPS, the PPS and the slice's own early elements decide about the
// rest of the header; the parser and the presenter share it so that they
// always agree on which elements exist.
struct TSliceLayout {
  TSliceKind kind;
  bool idr;
  int frame_num_bits;
  int pic_order_cnt_lsb_bits;
  bool separate_colour_plane;
  bool field_pic_flag_present;
  bool poc_lsb_present;
  bool delta_poc_present;
  bool bottom_present;
  bool redundant_pic_cnt_present;
  bool mvc;
  uint32_t num_ref_idx_l0_active_minus1;
  uint32_t num_ref_idx_l1_active_minus1;
  bool pred_weight_table_present;
  uint32_t marking_nal_unit_type;
  bool cabac_init_idc_present;
  bool deblocking_present;
  bool slice_group_change_cycle_present;
  int slice_group_change_cycle_bits;
};

bool HasInterRefs(TSliceKind kind) { return kind == TSliceKind::P || kind == TSliceKind::SP || kind == TSliceKind::B; }

TSliceLayout Layout(uint32_t nal_unit_type, uint32_t non_idr_flag, const Tslice_header& Record,
                    const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS) {
  const Tseq_parameter_set_data& sps = SPS.seq_parameter_set_data;
  TSliceLayout l{};
  l.kind = KindOf(Record.slice_type);
  l.idr = nal_unit_type == kIdrNalUnitType || (nal_unit_type == kCodedSliceExtension && non_idr_flag == 0);
  l.frame_num_bits = Log2Bits(sps.log2_max_frame_num_minus4);
  l.pic_order_cnt_lsb_bits = Log2Bits(sps.log2_max_pic_order_cnt_lsb_minus4);
  l.separate_colour_plane = sps.separate_colour_plane_flag == 1;
  l.field_pic_flag_present = sps.frame_mbs_only_flag == 0;
  l.poc_lsb_present = sps.pic_order_cnt_type == 0;
  l.delta_poc_present = sps.pic_order_cnt_type == 1 && sps.delta_pic_order_always_zero_flag == 0;
  l.bottom_present = PPS.bottom_field_pic_order_in_frame_present_flag == 1 && Record.field_pic_flag == 0;
  l.redundant_pic_cnt_present = PPS.redundant_pic_cnt_present_flag == 1;
  l.mvc = nal_unit_type == kCodedSliceExtension;
  l.num_ref_idx_l0_active_minus1 = NumRefIdxActiveMinus1(Record, PPS, 0);
  l.num_ref_idx_l1_active_minus1 = NumRefIdxActiveMinus1(Record, PPS, 1);
  l.pred_weight_table_present =
      (PPS.weighted_pred_flag == 1 && (l.kind == TSliceKind::P || l.kind == TSliceKind::SP)) ||
      (PPS.weighted_bipred_idc == 1 && l.kind == TSliceKind::B);
  // The marking routine takes its IDR form by nal_unit_type 5.
  l.marking_nal_unit_type = l.idr ? kIdrNalUnitType : nal_unit_type;
  l.cabac_init_idc_present = PPS.entropy_coding_mode_flag == 1 && l.kind != TSliceKind::I && l.kind != TSliceKind::SI;
  l.deblocking_present = PPS.deblocking_filter_control_present_flag == 1;
  l.slice_group_change_cycle_present =
      PPS.num_slice_groups_minus1 > 0 && PPS.slice_group_map_type >= 3 && PPS.slice_group_map_type <= 5;
  l.slice_group_change_cycle_bits = SliceGroupChangeCycleBits(sps.PicSizeInMapUnits, PPS.SliceGroupChangeRate);
  return l;
}

// Everything after the reference counts; false when a nested structure was cut.
bool ParseTail(TBitStream4& Reader, uint32_t nal_ref_idc, Tslice_header& Record, const TSliceLayout& l,
               const Tseq_parameter_set_rbsp& SPS) {
  if (l.mvc) {
    if (!Parse_ref_pic_list_mvc_modification(Reader, Record.slice_type, Record.ref_pic_list_mvc_modification))
      return false;
  } else if (!Parse_ref_pic_list_modification(Reader, Record.slice_type, Record.ref_pic_list_modification)) {
    return false;
  }
  if (l.pred_weight_table_present &&
      !Parse_pred_weight_table(Reader, SPS.seq_parameter_set_data.ChromaArrayType, l.num_ref_idx_l0_active_minus1,
                               Record.pred_weight_table, Record.slice_type, l.num_ref_idx_l1_active_minus1))
    return false;
  if (nal_ref_idc != 0 && !Parse_dec_ref_pic_marking(Reader, l.marking_nal_unit_type, Record.dec_ref_pic_marking))
    return false;
  if (l.cabac_init_idc_present) Record.cabac_init_idc = Reader.Read_ue();
  Record.slice_qp_delta = Reader.Read_se();
  if (l.kind == TSliceKind::SP) Record.sp_for_switch_flag = Reader.Read1BitDW();
  if (l.kind == TSliceKind::SP || l.kind == TSliceKind::SI) Record.slice_qs_delta = Reader.Read_se();
  if (l.deblocking_present) {
    Record.disable_deblocking_filter_idc = Reader.Read_ue();
    if (Record.disable_deblocking_filter_idc != 1) {
      Record.slice_alpha_c0_offset_div2 = Reader.Read_se();
      Record.slice_beta_offset_div2 = Reader.Read_se();
    }
  }
  if (l.slice_group_change_cycle_present)
    Record.slice_group_change_cycle = Reader.ReadUpTo32BitsDW(l.slice_group_change_cycle_bits);
  return true;
}

// The nested structures and everything after them; stops with "..." after a
// structure that was cut, as the parse stopped there.
void ShowTail(TTreeWriter& out, uint32_t nal_ref_idc, const Tslice_header& Record, const TSliceLayout& l,
              const Tseq_parameter_set_rbsp& SPS) {
  TSyntaxTree& tree = out.Tree();
  bool complete;
  if (l.mvc) {
    Update_TreeView_ref_pic_list_mvc_modification(tree, out.Parent(), Record.slice_type,
                                                  Record.ref_pic_list_mvc_modification);
    complete = IsComplete(Record.ref_pic_list_mvc_modification);
  } else {
    Update_TreeView_ref_pic_list_modification(tree, out.Parent(), Record.slice_type, Record.ref_pic_list_modification);
    complete = IsComplete(Record.ref_pic_list_modification);
  }
  if (complete && l.pred_weight_table_present) {
    Update_TreeView_pred_weight_table(tree, out.Parent(), SPS.seq_parameter_set_data.ChromaArrayType,
                                      l.num_ref_idx_l0_active_minus1, Record.pred_weight_table, Record.slice_type,
                                      l.num_ref_idx_l1_active_minus1);
    complete = IsComplete(Record.pred_weight_table, l.num_ref_idx_l0_active_minus1, Record.slice_type,
                          l.num_ref_idx_l1_active_minus1);
  }
  if (complete && nal_ref_idc != 0) {
    Update_TreeView_dec_ref_pic_marking(tree, out.Parent(), l.marking_nal_unit_type, Record.dec_ref_pic_marking);
    complete = IsComplete(Record.dec_ref_pic_marking);
  }
  if (!complete) {
    out.Node("...");
    return;
  }
  if (l.cabac_init_idc_present) out.Element("cabac_init_idc", Record.cabac_init_idc, kVariableBits);
  out.Signed("slice_qp_delta", Record.slice_qp_delta);
  if (l.kind == TSliceKind::SP) out.Flag("sp_for_switch_flag", Record.sp_for_switch_flag);
  if (l.kind == TSliceKind::SP || l.kind == TSliceKind::SI) out.Signed("slice_qs_delta", Record.slice_qs_delta);
  if (l.deblocking_present) {
    out.Element("disable_deblocking_filter_idc", Record.disable_deblocking_filter_idc, kVariableBits);
    if (Record.disable_deblocking_filter_idc != 1) {
      out.Signed("slice_alpha_c0_offset_div2", Record.slice_alpha_c0_offset_div2);
      out.Signed("slice_beta_offset_div2", Record.slice_beta_offset_div2);
    }
  }
  if (l.slice_group_change_cycle_present)
    out.Element("slice_group_change_cycle", Record.slice_group_change_cycle, kVariableBits);
}

}  // namespace

int Log2Bits(uint32_t minus4) { return static_cast<int>(std::min<uint64_t>(uint64_t{minus4} + 4, kMaxElementBits)); }

uint32_t NumRefIdxActiveMinus1(const Tslice_header& Record, const Tpic_parameter_set_rbsp& PPS, int List) {
  if (Record.num_ref_idx_active_override_flag != 0)
    return List == 0 ? Record.num_ref_idx_l0_active_minus1 : Record.num_ref_idx_l1_active_minus1;
  return List == 0 ? PPS.num_ref_idx_l0_default_active_minus1 : PPS.num_ref_idx_l1_default_active_minus1;
}

int SliceGroupChangeCycleBits(int64_t PicSizeInMapUnits, int64_t SliceGroupChangeRate) {
  // The smallest n with 2^n >= P / R + 1, that is (2^n - 1) * R >= P, in
  // integers so that exact powers of two do not round either way. A rate below
  // 1 cannot occur in a valid PPS; it is read as the smallest valid rate.
  const int64_t rate = std::max<int64_t>(SliceGroupChangeRate, 1);
  for (int n = 0; n < kMaxElementBits; ++n)
    if (((int64_t{1} << n) - 1) * rate >= PicSizeInMapUnits) return n;
  return kMaxElementBits;
}

bool Parse_slice_header(TBitStream4& Reader, uint32_t nal_unit_type, uint32_t nal_ref_idc, Tslice_header& Record,
                        const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS, uint32_t non_idr_flag) {
  try {
    Record = {};
    Record.first_mb_in_slice = Reader.Read_ue();
    Record.slice_type = Reader.Read_ue();
    Record.pic_parameter_set_id = Reader.Read_ue();
    // The layout is taken again whenever elements it depends on (field_pic_flag,
    // the reference count override) have been read.
    TSliceLayout l = Layout(nal_unit_type, non_idr_flag, Record, PPS, SPS);
    if (l.separate_colour_plane) Record.colour_plane_id = Reader.Read2BitsDW();
    Record.frame_num = Reader.ReadUpTo32BitsDW(l.frame_num_bits);
    if (l.field_pic_flag_present) {
      Record.field_pic_flag = Reader.Read1BitDW();
      if (Record.field_pic_flag != 0) Record.bottom_field_flag = Reader.Read1BitDW();
    }
    if (l.idr) Record.idr_pic_id = Reader.Read_ue();
    l = Layout(nal_unit_type, non_idr_flag, Record, PPS, SPS);
    if (l.poc_lsb_present) {
      Record.pic_order_cnt_lsb = Reader.ReadUpTo32BitsDW(l.pic_order_cnt_lsb_bits);
      if (l.bottom_present) Record.delta_pic_order_cnt_bottom = Reader.Read_se();
    }
    if (l.delta_poc_present) {
      Record.delta_pic_order_cnt[0] = Reader.Read_se();
      if (l.bottom_present) Record.delta_pic_order_cnt[1] = Reader.Read_se();
    }
    if (l.redundant_pic_cnt_present) Record.redundant_pic_cnt = Reader.Read_ue();
    if (l.kind == TSliceKind::B) Record.direct_spatial_mv_pred_flag = Reader.Read1BitDW();
    if (HasInterRefs(l.kind)) {
      Record.num_ref_idx_active_override_flag = Reader.Read1BitDW();
      if (Record.num_ref_idx_active_override_flag != 0) {
        Record.num_ref_idx_l0_active_minus1 = Reader.Read_ue();
        if (l.kind == TSliceKind::B) Record.num_ref_idx_l1_active_minus1 = Reader.Read_ue();
      }
    }
    l = Layout(nal_unit_type, non_idr_flag, Record, PPS, SPS);
    return ParseTail(Reader, nal_ref_idc, Record, l, SPS);
  } catch (...) {
    Log("tsv: Error in Parse_slice_header call...");
    return false;
  }
}

bool Update_TreeView_slice_header(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_unit_type,
                                  const Tslice_header& Record, const Tpic_parameter_set_rbsp& PPS,
                                  const Tseq_parameter_set_rbsp& SPS, uint32_t nal_ref_idc, uint32_t non_idr_flag) {
  try {
    const TNodeId header = Tree.AddChild(Parent, "slice_header()");
    TTreeWriter out(Tree, header, kWidth);
    const TSliceLayout l = Layout(nal_unit_type, non_idr_flag, Record, PPS, SPS);
    out.Element("first_mb_in_slice", Record.first_mb_in_slice, kVariableBits);
    out.Meaning("slice_type", Record.slice_type, GetSliceTypeName(Record.slice_type), kVariableBits);
    out.Element("pic_parameter_set_id", Record.pic_parameter_set_id, kVariableBits);
    if (l.separate_colour_plane) out.Element("colour_plane_id", Record.colour_plane_id, 2);
    out.Element("frame_num", Record.frame_num, kVariableBits);
    if (l.field_pic_flag_present) {
      out.Flag("field_pic_flag", Record.field_pic_flag);
      if (Record.field_pic_flag != 0) out.Flag("bottom_field_flag", Record.bottom_field_flag);
    }
    if (l.idr) out.Element("idr_pic_id", Record.idr_pic_id, kVariableBits);
    if (l.poc_lsb_present) {
      out.Element("pic_order_cnt_lsb", Record.pic_order_cnt_lsb, kVariableBits);
      if (l.bottom_present) out.Signed("delta_pic_order_cnt_bottom", Record.delta_pic_order_cnt_bottom);
    }
    if (l.delta_poc_present) {
      out.Signed("delta_pic_order_cnt[0]", Record.delta_pic_order_cnt[0]);
      if (l.bottom_present) out.Signed("delta_pic_order_cnt[1]", Record.delta_pic_order_cnt[1]);
    }
    if (l.redundant_pic_cnt_present) out.Element("redundant_pic_cnt", Record.redundant_pic_cnt, kVariableBits);
    if (l.kind == TSliceKind::B) out.Flag("direct_spatial_mv_pred_flag", Record.direct_spatial_mv_pred_flag);
    if (HasInterRefs(l.kind)) {
      out.Flag("num_ref_idx_active_override_flag", Record.num_ref_idx_active_override_flag);
      if (Record.num_ref_idx_active_override_flag != 0) {
        out.Element("num_ref_idx_l0_active_minus1", Record.num_ref_idx_l0_active_minus1, kVariableBits);
        if (l.kind == TSliceKind::B)
          out.Element("num_ref_idx_l1_active_minus1", Record.num_ref_idx_l1_active_minus1, kVariableBits);
      }
    }
    ShowTail(out, nal_ref_idc, Record, l, SPS);
    Tree.Expand(header);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_slice_header call...");
    return false;
  }
}

}  // namespace velarin
