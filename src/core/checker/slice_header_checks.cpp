#include "checker/slice_header_checks.h"

#include <algorithm>
#include <string>

#include "checker/frame_size.h"
#include "checker/profile_rules.h"
#include "checker/value_range.h"
#include "syntax/slice_type.h"

namespace velarin {
namespace {

constexpr TCheckGroup kGroup = TCheckGroup::Slice;

enum : uint32_t { kP = 0, kB = 1, kI = 2, kSP = 3, kSI = 4 };

void CheckProfile(TCheckContext& Context, const Tseq_parameter_set_data& SPS, uint32_t Type) {
  const TProfileRules* rules = FindProfileRules(SPS.profile_idc, SPS.constraint_set1_flag);
  if (rules == nullptr) return;
  const bool allowed = rules->IntraOnly             ? Type == kI
                       : Type == kB                 ? rules->BSlices
                       : Type == kSP || Type == kSI ? rules->SwitchingSlices
                                                    : true;
  if (!allowed)
    Context.Report(kGroup, TCheckType::Error, rules->Clause,
                   std::string(rules->Name) + " profile: " + GetSliceTypeName(Type) + " slices are not allowed");
}

}  // namespace

void TSliceHeaderChecks::Check(TCheckContext& Context, const Tslice_header& h, const Tseq_parameter_set_data& s,
                               const Tpic_parameter_set_rbsp& p, bool NewPicture) {
  const TCheckedUnit& u = *Context.Unit;
  const bool idr = u.nal_unit_type == 5;
  if (h.slice_type > 9) {
    Context.Report(kGroup, TCheckType::Error, "7.4.3",
                   "slice_type " + std::to_string(h.slice_type) + " is outside 0..9");
    return;
  }
  const uint32_t type = h.slice_type % 5;
  if (idr && type != kI && type != kSI)
    Context.Report(kGroup, TCheckType::Error, "7.4.3",
                   std::string("an IDR picture holds a ") + GetSliceTypeName(h.slice_type) +
                       " slice; only I and SI slices are allowed");
  CheckProfile(Context, s, type);

  const int64_t mbaff = s.mb_adaptive_frame_field_flag != 0 && h.field_pic_flag == 0 ? 1 : 0;
  const TFrameMbs frame = FrameSizeInMbs(s);
  const int64_t picSizeInMbs = frame.Width * frame.Height / (1 + int64_t{h.field_pic_flag != 0});
  if (int64_t{h.first_mb_in_slice} * (1 + mbaff) >= picSizeInMbs)
    Context.Report(kGroup, TCheckType::Error, "7.4.3",
                   "first_mb_in_slice " + std::to_string(h.first_mb_in_slice) + " is beyond the picture of " +
                       std::to_string(picSizeInMbs) + " macroblocks");

  const int64_t qpBdOffsetY = 6 * int64_t{s.bit_depth_luma_minus8};
  const int64_t maxRefIdx = h.field_pic_flag != 0 ? 31 : 15;
  CheckRanges(Context, kGroup, "7.4.3",
              {{"SliceQPY", 26 + int64_t{p.pic_init_qp_minus26} + h.slice_qp_delta, -qpBdOffsetY, 51},
               {"redundant_pic_cnt", h.redundant_pic_cnt, 0, 127}});
  if (idr) CheckRanges(Context, kGroup, "7.4.3", {{"idr_pic_id", h.idr_pic_id, 0, 65535}});
  if (type == kP || type == kSP || type == kB)
    CheckRanges(Context, kGroup, "7.4.3",
                {{"num_ref_idx_l0_active_minus1", h.num_ref_idx_l0_active_minus1, 0, maxRefIdx}});
  if (type == kB)
    CheckRanges(Context, kGroup, "7.4.3",
                {{"num_ref_idx_l1_active_minus1", h.num_ref_idx_l1_active_minus1, 0, maxRefIdx}});
  if (p.entropy_coding_mode_flag != 0 && type != kI && type != kSI)
    CheckRanges(Context, kGroup, "7.4.3", {{"cabac_init_idc", h.cabac_init_idc, 0, 2}});
  if (type == kSP || type == kSI)
    CheckRanges(Context, kGroup, "7.4.3", {{"QSY", 26 + int64_t{p.pic_init_qs_minus26} + h.slice_qs_delta, 0, 51}});
  if (p.deblocking_filter_control_present_flag != 0) {
    CheckRanges(Context, kGroup, "7.4.3", {{"disable_deblocking_filter_idc", h.disable_deblocking_filter_idc, 0, 2}});
    if (h.disable_deblocking_filter_idc != 1)
      CheckRanges(Context, kGroup, "7.4.3",
                  {{"slice_alpha_c0_offset_div2", h.slice_alpha_c0_offset_div2, -6, 6},
                   {"slice_beta_offset_div2", h.slice_beta_offset_div2, -6, 6}});
  }
  if (!NewPicture || h.redundant_pic_cnt > 0) return;
  CheckFrameNum(Context, h, s);
}

void TSliceHeaderChecks::CheckFrameNum(TCheckContext& Context, const Tslice_header& h,
                                       const Tseq_parameter_set_data& s) {
  const TCheckedUnit& u = *Context.Unit;
  const bool idr = u.nal_unit_type == 5;
  const int64_t maxFrameNum = MaxFrameNum(s);
  if (idr) {
    if (h.frame_num != 0)
      Context.Report(kGroup, TCheckType::Error, "7.4.3",
                     "frame_num is " + std::to_string(h.frame_num) + " in an IDR picture; it shall be 0");
    if (FPreviousIDR && h.idr_pic_id == FPreviousIdrPicId)
      Context.Report(
          kGroup, TCheckType::Error, "7.4.3",
          "idr_pic_id " + std::to_string(h.idr_pic_id) + " repeats the idr_pic_id of the IDR picture just before");
  } else if (FHaveReference && s.gaps_in_frame_num_value_allowed_flag == 0 && h.frame_num != FPrevRefFrameNum &&
             h.frame_num != (FPrevRefFrameNum + 1) % maxFrameNum) {
    Context.Report(kGroup, TCheckType::Error, "7.4.3",
                   "frame_num " + std::to_string(h.frame_num) + " follows PrevRefFrameNum " +
                       std::to_string(FPrevRefFrameNum) +
                       ": a gap (a lost picture?) while gaps_in_frame_num_value_allowed_flag is 0");
  }
  FPreviousIDR = idr;
  FPreviousIdrPicId = h.idr_pic_id;
  if (u.nal_ref_idc != 0) {
    FHaveReference = true;
    FPrevRefFrameNum = HasMMCO5(h.dec_ref_pic_marking) ? 0 : h.frame_num;
  }
}

void TSliceHeaderChecks::CheckPartition(TCheckContext& Context, const Tseq_parameter_set_data* SPS) {
  if (SPS == nullptr) return;
  const TProfileRules* rules = FindProfileRules(SPS->profile_idc, SPS->constraint_set1_flag);
  if (rules != nullptr && !rules->Partitions)
    Context.Report(kGroup, TCheckType::Error, rules->Clause,
                   std::string(rules->Name) + " profile: slice data partitions (nal_unit_type " +
                       std::to_string(Context.Unit->nal_unit_type) + ") are not allowed");
}

}  // namespace velarin
