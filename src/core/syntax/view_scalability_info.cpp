#include "syntax/view_scalability_info.h"

#include <algorithm>
#include <string>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
constexpr uint32_t kShown = 4;
}  // namespace

void Parse_view_scalability_info(TBitStream4& Reader, Tview_scalability_info& Record) {
  TBitStream4& R = Reader;
  Tview_scalability_info& r = Record;
  TOverflowLog overflow = TOverflowLog::Sei("view_scalability_info");
  r.num_operation_points_minus1 = R.Read_ue();
  if (overflow.Check(uint64_t{r.num_operation_points_minus1} + 1, kMaxViewOperationPoints,
                     "num_operation_points_minus1"))
    return;
  for (uint32_t i = 0; i <= r.num_operation_points_minus1; ++i) {
    r.operation_point_id[i] = R.Read_ue();
    r.priority_id[i] = R.Read5BitsDW();
    r.temporal_id[i] = R.Read3BitsDW();
    r.num_target_output_views_minus1[i] = R.Read_ue();
    ReadUeList(R, uint64_t{r.num_target_output_views_minus1[i]} + 1, r.view_id[i], overflow,
               "num_target_output_views_minus1");
    r.profile_level_info_present_flag[i] = R.Read1BitDW();
    r.bitrate_info_present_flag[i] = R.Read1BitDW();
    r.frm_rate_info_present_flag[i] = R.Read1BitDW();
    if (r.num_target_output_views_minus1[i] == 0) r.view_dependency_info_present_flag[i] = R.Read1BitDW();
    r.parameter_sets_info_present_flag[i] = R.Read1BitDW();
    r.bitstream_restriction_info_present_flag[i] = R.Read1BitDW();
    if (r.profile_level_info_present_flag[i] != 0) r.op_profile_level_idc[i] = R.ReadBitsDW(24);
    if (r.bitrate_info_present_flag[i] != 0) {
      r.avg_bitrate[i] = R.Read16BitsDW();
      r.max_bitrate[i] = R.Read16BitsDW();
      r.max_bitrate_calc_window[i] = R.Read16BitsDW();
    }
    if (r.frm_rate_info_present_flag[i] != 0) {
      r.constant_frm_rate_idc[i] = R.Read2BitsDW();
      r.avg_frm_rate[i] = R.Read16BitsDW();
    }
    if (r.view_dependency_info_present_flag[i] != 0) {
      r.num_directly_dependent_views[i] = R.Read_ue();
      ReadUeList(R, r.num_directly_dependent_views[i], r.directly_dependent_view_id[i], overflow,
                 "num_directly_dependent_views");
    } else {
      r.view_dependency_info_src_op_id[i] = R.Read_ue();
    }
    if (r.parameter_sets_info_present_flag[i] != 0) {
      r.num_seq_parameter_sets[i] = R.Read_ue();
      ReadUeList(R, r.num_seq_parameter_sets[i], r.seq_parameter_set_id_delta[i], overflow, "num_seq_parameter_sets");
      r.num_subset_seq_parameter_sets[i] = R.Read_ue();
      ReadUeList(R, r.num_subset_seq_parameter_sets[i], r.subset_seq_parameter_set_id_delta[i], overflow,
                 "num_subset_seq_parameter_sets");
      r.num_pic_parameter_sets_minus1[i] = R.Read_ue();
      ReadUeList(R, uint64_t{r.num_pic_parameter_sets_minus1[i]} + 1, r.pic_parameter_set_id_delta[i], overflow,
                 "num_pic_parameter_sets_minus1");
    } else {
      r.parameter_sets_info_src_op_id[i] = R.Read_ue();
    }
    if (r.bitstream_restriction_info_present_flag[i] != 0) {
      r.motion_vectors_over_pic_boundaries_flag[i] = R.Read1BitDW();
      r.max_bytes_per_pic_denom[i] = R.Read_ue();
      r.max_bits_per_mb_denom[i] = R.Read_ue();
      r.log2_max_mv_length_horizontal[i] = R.Read_ue();
      r.log2_max_mv_length_vertical[i] = R.Read_ue();
      r.max_num_reorder_frames[i] = R.Read_ue();
      r.max_dec_frame_buffering[i] = R.Read_ue();
    }
  }
}

void Update_TreeView_view_scalability_info(TSyntaxTree& Tree, TNodeId Parent, const Tview_scalability_info& Record) {
  const Tview_scalability_info& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("num_operation_points_minus1", r.num_operation_points_minus1, kVariableBits);
  const uint64_t ops = uint64_t{r.num_operation_points_minus1} + 1;
  if (ops > kMaxViewOperationPoints) {
    P.Node("...");
    return;
  }
  ShowCut(P, ops, kShown, [&](uint32_t i) {
    const auto name = [&](const char* base) { return IndexedName(base, i); };
    const auto name2 = [&](const char* base, uint32_t j) { return IndexedName(IndexedName(base, i), j); };
    const auto sublist = [&](const char* countName, uint32_t count, uint64_t n, const uint32_t* values,
                             const char* valueName) {
      TTreeWriter S = P.Under(P.Element(name(countName), count, kVariableBits));
      ShowCut(S, n, kShown, [&](uint32_t j) { S.Element(name2(valueName, j), values[j], kVariableBits); });
    };
    P.Element(name("operation_point_id"), r.operation_point_id[i], kVariableBits);
    P.Element(name("priority_id"), r.priority_id[i], 5);
    P.Element(name("temporal_id"), r.temporal_id[i], 3);
    sublist("num_target_output_views_minus1", r.num_target_output_views_minus1[i],
            uint64_t{r.num_target_output_views_minus1[i]} + 1, r.view_id[i], "view_id");
    P.Flag(name("profile_level_info_present_flag"), r.profile_level_info_present_flag[i]);
    P.Flag(name("bitrate_info_present_flag"), r.bitrate_info_present_flag[i]);
    P.Flag(name("frm_rate_info_present_flag"), r.frm_rate_info_present_flag[i]);
    if (r.num_target_output_views_minus1[i] == 0)
      P.Flag(name("view_dependency_info_present_flag"), r.view_dependency_info_present_flag[i]);
    P.Flag(name("parameter_sets_info_present_flag"), r.parameter_sets_info_present_flag[i]);
    P.Flag(name("bitstream_restriction_info_present_flag"), r.bitstream_restriction_info_present_flag[i]);
    if (r.profile_level_info_present_flag[i] != 0)
      P.Element(name("op_profile_level_idc"), r.op_profile_level_idc[i], 24);
    if (r.bitrate_info_present_flag[i] != 0) {
      P.Element(name("avg_bitrate"), r.avg_bitrate[i], 16);
      P.Element(name("max_bitrate"), r.max_bitrate[i], 16);
      P.Element(name("max_bitrate_calc_window"), r.max_bitrate_calc_window[i], 16);
    }
    if (r.frm_rate_info_present_flag[i] != 0) {
      P.Element(name("constant_frm_rate_idc"), r.constant_frm_rate_idc[i], 2);
      P.Element(name("avg_frm_rate"), r.avg_frm_rate[i], 16);
    }
    if (r.view_dependency_info_present_flag[i] != 0)
      sublist("num_directly_dependent_views", r.num_directly_dependent_views[i], r.num_directly_dependent_views[i],
              r.directly_dependent_view_id[i], "directly_dependent_view_id");
    else
      P.Element(name("view_dependency_info_src_op_id"), r.view_dependency_info_src_op_id[i], kVariableBits);
    if (r.parameter_sets_info_present_flag[i] != 0) {
      sublist("num_seq_parameter_sets", r.num_seq_parameter_sets[i], r.num_seq_parameter_sets[i],
              r.seq_parameter_set_id_delta[i], "seq_parameter_set_id_delta");
      sublist("num_subset_seq_parameter_sets", r.num_subset_seq_parameter_sets[i], r.num_subset_seq_parameter_sets[i],
              r.subset_seq_parameter_set_id_delta[i], "subset_seq_parameter_set_id_delta");
      sublist("num_pic_parameter_sets_minus1", r.num_pic_parameter_sets_minus1[i],
              uint64_t{r.num_pic_parameter_sets_minus1[i]} + 1, r.pic_parameter_set_id_delta[i],
              "pic_parameter_set_id_delta");
    } else {
      P.Element(name("parameter_sets_info_src_op_id"), r.parameter_sets_info_src_op_id[i], kVariableBits);
    }
    if (r.bitstream_restriction_info_present_flag[i] != 0) {
      P.Flag(name("motion_vectors_over_pic_boundaries_flag"), r.motion_vectors_over_pic_boundaries_flag[i]);
      P.Element(name("max_bytes_per_pic_denom"), r.max_bytes_per_pic_denom[i], kVariableBits);
      P.Element(name("max_bits_per_mb_denom"), r.max_bits_per_mb_denom[i], kVariableBits);
      P.Element(name("log2_max_mv_length_horizontal"), r.log2_max_mv_length_horizontal[i], kVariableBits);
      P.Element(name("log2_max_mv_length_vertical"), r.log2_max_mv_length_vertical[i], kVariableBits);
      P.Element(name("max_num_reorder_frames"), r.max_num_reorder_frames[i], kVariableBits);
      P.Element(name("max_dec_frame_buffering"), r.max_dec_frame_buffering[i], kVariableBits);
    }
  });
}

}  // namespace velarin
