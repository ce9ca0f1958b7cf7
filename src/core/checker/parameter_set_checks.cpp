#include "checker/parameter_set_checks.h"

#include <string>

#include "checker/profile_rules.h"
#include "checker/value_range.h"

namespace velarin {
namespace {

constexpr TCheckGroup kGroup = TCheckGroup::ParameterSets;

void Fault(TCheckContext& Context, const char* Clause, const std::string& Text) {
  Context.Report(kGroup, TCheckType::Error, Clause, Text);
}

void CheckCropping(TCheckContext& Context, const Tseq_parameter_set_data& s) {
  if (s.frame_cropping_flag == 0) return;
  const int64_t cropUnitX = s.ChromaArrayType == 0 ? 1 : s.SubWidthC;
  const int64_t cropUnitY = (s.ChromaArrayType == 0 ? 1 : s.SubHeightC) * (2 - int64_t{s.frame_mbs_only_flag});
  const int64_t width = int64_t{s.PicWidthInMbs} * 16;
  const int64_t height = (2 - int64_t{s.frame_mbs_only_flag}) * (int64_t{s.pic_height_in_map_units_minus1} + 1) * 16;
  const int64_t horizontal = cropUnitX * (int64_t{s.frame_crop_left_offset} + s.frame_crop_right_offset);
  const int64_t vertical = cropUnitY * (int64_t{s.frame_crop_top_offset} + s.frame_crop_bottom_offset);
  if (cropUnitX <= 0 || cropUnitY <= 0) return;
  if (horizontal >= width)
    Fault(Context, "7.4.2.1.1",
          "the cropping window is empty or outside the picture: left and right crop " + std::to_string(horizontal) +
              " of " + std::to_string(width) + " luma samples");
  if (vertical >= height)
    Fault(Context, "7.4.2.1.1",
          "the cropping window is empty or outside the picture: top and bottom crop " + std::to_string(vertical) +
              " of " + std::to_string(height) + " luma rows");
}

void CheckVui(TCheckContext& Context, const Tseq_parameter_set_data& s) {
  if (s.vui_parameters_present_flag == 0) return;
  const Tvui_parameters& v = s.vui_parameters;
  if (v.timing_info_present_flag != 0)
    CheckRanges(
        Context, kGroup, "E.2.1",
        {{"num_units_in_tick", v.num_units_in_tick, 1, UINT32_MAX}, {"time_scale", v.time_scale, 1, UINT32_MAX}});
  if (v.bitstream_restriction_flag != 0)
    CheckRanges(Context, kGroup, "E.2.1",
                {{"max_dec_frame_buffering", v.max_dec_frame_buffering, s.max_num_ref_frames, 16},
                 {"max_num_reorder_frames", v.max_num_reorder_frames, 0, v.max_dec_frame_buffering},
                 {"log2_max_mv_length_horizontal", v.log2_max_mv_length_horizontal, 0, 16},
                 {"log2_max_mv_length_vertical", v.log2_max_mv_length_vertical, 0, 16},
                 {"max_bytes_per_pic_denom", v.max_bytes_per_pic_denom, 0, 16},
                 {"max_bits_per_mb_denom", v.max_bits_per_mb_denom, 0, 16}});
}

void CheckProfile(TCheckContext& Context, const Tseq_parameter_set_data& s) {
  const TProfileRules* rules = FindProfileRules(s.profile_idc, s.constraint_set1_flag);
  if (rules == nullptr) return;
  const std::string profile = std::string(rules->Name) + " profile: ";
  if (s.chroma_format_idc > rules->MaxChromaFormat)
    Fault(Context, rules->Clause,
          profile + "chroma_format_idc " + std::to_string(s.chroma_format_idc) + " is not allowed");
  if (s.bit_depth_luma_minus8 > rules->MaxBitDepthMinus8 || s.bit_depth_chroma_minus8 > rules->MaxBitDepthMinus8)
    Fault(Context, rules->Clause,
          profile + "bit depth " + std::to_string(8 + s.bit_depth_luma_minus8) + "/" +
              std::to_string(8 + s.bit_depth_chroma_minus8) + " is not allowed");
  if (!rules->Interlace && s.frame_mbs_only_flag == 0)
    Fault(Context, rules->Clause, profile + "frame_mbs_only_flag shall be 1 (no interlaced coding)");
  if (!rules->Direct8x8Free && s.direct_8x8_inference_flag == 0)
    Fault(Context, rules->Clause, profile + "direct_8x8_inference_flag shall be 1");
}

}  // namespace

void CheckSPS(TCheckContext& Context, const Tseq_parameter_set_data& s) {
  if (IsCut_seq_parameter_set_data(s)) {
    Fault(Context, "7.4.2.1.1", "a list count of the SPS exceeds its range; the rest of the SPS was not read");
    return;
  }
  CheckRanges(Context, kGroup, "7.4.2.1.1",
              {{"reserved_zero_2bits", s.reserved_zero_2bits, 0, 0},
               {"seq_parameter_set_id", s.seq_parameter_set_id, 0, 31},
               {"chroma_format_idc", s.chroma_format_idc, 0, 3},
               {"bit_depth_luma_minus8", s.bit_depth_luma_minus8, 0, 6},
               {"bit_depth_chroma_minus8", s.bit_depth_chroma_minus8, 0, 6},
               {"log2_max_frame_num_minus4", s.log2_max_frame_num_minus4, 0, 12},
               {"pic_order_cnt_type", s.pic_order_cnt_type, 0, 2}});
  if (s.pic_order_cnt_type == 0)
    CheckRanges(Context, kGroup, "7.4.2.1.1",
                {{"log2_max_pic_order_cnt_lsb_minus4", s.log2_max_pic_order_cnt_lsb_minus4, 0, 12}});
  if (s.pic_order_cnt_type == 1)
    CheckRanges(Context, kGroup, "7.4.2.1.1",
                {{"offset_for_non_ref_pic", s.offset_for_non_ref_pic, INT32_MIN + 1, INT32_MAX},
                 {"offset_for_top_to_bottom_field", s.offset_for_top_to_bottom_field, INT32_MIN + 1, INT32_MAX},
                 {"num_ref_frames_in_pic_order_cnt_cycle", s.num_ref_frames_in_pic_order_cnt_cycle, 0, 255}});
  if (s.frame_mbs_only_flag == 0 && s.direct_8x8_inference_flag == 0)
    Fault(Context, "7.4.2.1.1", "direct_8x8_inference_flag shall be 1 when frame_mbs_only_flag is 0");
  CheckCropping(Context, s);
  CheckVui(Context, s);
  CheckProfile(Context, s);
}

void CheckPPS(TCheckContext& Context, const Tpic_parameter_set_rbsp& p, const Tseq_parameter_set_data* s) {
  if (s == nullptr) {
    Fault(Context, "7.4.1.2.1",
          "the PPS names seq_parameter_set_id " + std::to_string(p.seq_parameter_set_id) + ", which was never sent");
    return;
  }
  if (IsCut_pic_parameter_set_rbsp(p)) {
    Fault(Context, "7.4.2.2", "a list count of the PPS exceeds its range; the rest of the PPS was not read");
    return;
  }
  const int64_t qpBdOffsetY = 6 * int64_t{s->bit_depth_luma_minus8};
  CheckRanges(Context, kGroup, "7.4.2.2",
              {{"pic_parameter_set_id", p.pic_parameter_set_id, 0, 255},
               {"seq_parameter_set_id", p.seq_parameter_set_id, 0, 31},
               {"num_slice_groups_minus1", p.num_slice_groups_minus1, 0, 7},
               {"num_ref_idx_l0_default_active_minus1", p.num_ref_idx_l0_default_active_minus1, 0, 31},
               {"num_ref_idx_l1_default_active_minus1", p.num_ref_idx_l1_default_active_minus1, 0, 31},
               {"weighted_bipred_idc", p.weighted_bipred_idc, 0, 2},
               {"pic_init_qp_minus26", p.pic_init_qp_minus26, -(26 + qpBdOffsetY), 25},
               {"pic_init_qs_minus26", p.pic_init_qs_minus26, -26, 25},
               {"chroma_qp_index_offset", p.chroma_qp_index_offset, -12, 12},
               {"second_chroma_qp_index_offset", p.second_chroma_qp_index_offset, -12, 12}});
  if (p.num_slice_groups_minus1 > 0)
    CheckRanges(Context, kGroup, "7.4.2.2", {{"slice_group_map_type", p.slice_group_map_type, 0, 6}});
  // A subset SPS of the same id may be the one the PPS serves (its
  // non-base views or layers): then the SPS's profile says nothing about it.
  const TProfileRules* rules = FindProfileRules(s->profile_idc, s->constraint_set1_flag);
  if (rules == nullptr || Context.Sets().HasSubsetSPS(p.seq_parameter_set_id & 31)) return;
  const std::string profile = std::string(rules->Name) + " profile: ";
  if (!rules->Cabac && p.entropy_coding_mode_flag != 0)
    Fault(Context, rules->Clause, profile + "entropy_coding_mode_flag shall be 0 (no CABAC)");
  if (!rules->SliceGroups && p.num_slice_groups_minus1 != 0)
    Fault(Context, rules->Clause, profile + "num_slice_groups_minus1 shall be 0 (no slice groups)");
  if (!rules->WeightedPrediction && (p.weighted_pred_flag != 0 || p.weighted_bipred_idc != 0))
    Fault(Context, rules->Clause, profile + "weighted_pred_flag and weighted_bipred_idc shall be 0");
  if (!rules->RedundantPictures && p.redundant_pic_cnt_present_flag != 0)
    Fault(Context, rules->Clause, profile + "redundant_pic_cnt_present_flag shall be 0");
  if (!rules->Transform8x8 && p.transform_8x8_mode_flag != 0)
    Fault(Context, rules->Clause, profile + "transform_8x8_mode_flag shall be 0");
}

void NoteSPSCopy(TCheckContext& Context, uint32_t Id, const std::vector<uint8_t>& Content) {
  const TStoredSPS* stored = Context.Sets().LatestSPS(Id);
  if (stored == nullptr || static_cast<int32_t>(Id) != Context.Sets().ActiveSPS() || stored->Content == Content) return;
  Context.ChangedSPSOffset = Context.Unit->Map.Offset;
  Context.ChangedSPSFrame = Context.Frame;
}

void NotePPSCopy(TCheckContext& Context, uint32_t Id, const std::vector<uint8_t>& Content) {
  const TStoredPPS* stored = Context.Sets().PPS(Id);
  if (stored == nullptr || static_cast<int32_t>(Id) != Context.Sets().ActivePPS() || stored->Content == Content) return;
  if (!Context.Model->Pictures().Open()) return;  // between pictures a PPS may change
  Context.ChangedPPSOffset = Context.Unit->Map.Offset;
  Context.ChangedPPSFrame = Context.Frame;
}

void SettleParameterSetChanges(TCheckContext& Context, bool NewPicture, bool IDR) {
  if (Context.ChangedSPSOffset >= 0 && NewPicture) {
    if (!IDR)
      Context.ReportAt(kGroup, TCheckType::Error, "7.4.1.2.1",
                       "the content of the active SPS changes, and the next picture is not an IDR picture",
                       Context.ChangedSPSOffset, Context.ChangedSPSFrame);
    Context.ChangedSPSOffset = -1;
  }
  if (Context.ChangedPPSOffset >= 0) {
    if (!NewPicture)
      Context.ReportAt(kGroup, TCheckType::Error, "7.4.1.2.1",
                       "the content of the active PPS changes between two slices of one picture",
                       Context.ChangedPPSOffset, Context.ChangedPPSFrame);
    Context.ChangedPPSOffset = -1;
  }
}

}  // namespace velarin
