#include "checker/level_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/level_limits.h"
#include "checker/frame_size.h"
#include "checker/profile_rules.h"
#include "syntax/hrd_parameters.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"

namespace velarin {
namespace {

constexpr TCheckGroup kGroup = TCheckGroup::Level;

void CheckHrdRates(TCheckContext& Context, const Thrd_parameters& Hrd, const char* Which, uint64_t MaxBR,
                   uint64_t MaxCPB) {
  const uint32_t count = std::min(Hrd.cpb_cnt_minus1 + 1, kMaxCpbCount);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t rate = HrdBitRate(Hrd, i);
    const uint64_t size = HrdCpbSize(Hrd, i);
    const std::string at = std::string(Which) + " HRD SchedSelIdx " + std::to_string(i) + ": ";
    if (rate > MaxBR)
      Context.Report(kGroup, TCheckType::Error, "A.3.3",
                     at + "bit rate " + std::to_string(rate) + " bit/s exceeds MaxBR of the level, " +
                         std::to_string(MaxBR) + " bit/s");
    if (size > MaxCPB)
      Context.Report(kGroup, TCheckType::Error, "A.3.3",
                     at + "CPB size " + std::to_string(size) + " bits exceeds MaxCPB of the level, " +
                         std::to_string(MaxCPB) + " bits");
  }
}

}  // namespace

void CheckLevel(TCheckContext& Context, const Tseq_parameter_set_data& s) {
  // The scalable and multiview profiles have level limits of their own (Annexes G and H).
  if (IsSvcProfile(s.profile_idc) || IsMvcProfile(s.profile_idc)) return;
  if (!IsKnownLevel(s.level_idc)) {
    Context.Report(kGroup, TCheckType::Error, "A.3",
                   "level_idc " + std::to_string(s.level_idc) + " is not a level of Table A-1");
    return;
  }
  const TLevelLimits limits = GetLevelLimits(s.profile_idc, s.level_idc, s.constraint_set3_flag);
  const char* clause = LevelLimitsClause(s.profile_idc);
  const std::string level = std::string(GetLevelName(s.level_idc, s.constraint_set3_flag)) + ": ";
  const TFrameMbs frame = FrameSizeInMbs(s);
  const uint64_t width = static_cast<uint64_t>(frame.Width);
  const uint64_t height = static_cast<uint64_t>(frame.Height);
  const uint64_t frameSize = width * height;
  if (frameSize > limits.MaxFS)
    Context.Report(kGroup, TCheckType::Error, clause,
                   level + "the frame of " + std::to_string(frameSize) + " macroblocks exceeds MaxFS " +
                       std::to_string(limits.MaxFS));
  const uint64_t side = static_cast<uint64_t>(std::sqrt(static_cast<double>(limits.MaxFS) * 8));
  if (width > side || height > side)
    Context.Report(kGroup, TCheckType::Error, clause,
                   level + "a frame of " + std::to_string(width) + "x" + std::to_string(height) +
                       " macroblocks exceeds Sqrt(8 * MaxFS) = " + std::to_string(side) + " macroblocks on one side");
  if (frameSize > 0) {
    const uint64_t maxDpbFrames = std::min<uint64_t>(limits.MaxDpbMbs / frameSize, 16);
    if (s.max_num_ref_frames > maxDpbFrames)
      Context.Report(kGroup, TCheckType::Error, "7.4.2.1.1",
                     level + "max_num_ref_frames " + std::to_string(s.max_num_ref_frames) + " exceeds MaxDpbFrames " +
                         std::to_string(maxDpbFrames) + " (MaxDpbMbs " + std::to_string(limits.MaxDpbMbs) + ")");
    const Tvui_parameters& v = s.vui_parameters;
    if (s.vui_parameters_present_flag != 0 && v.bitstream_restriction_flag != 0 &&
        v.max_dec_frame_buffering > maxDpbFrames)
      Context.Report(kGroup, TCheckType::Error, "E.2.1",
                     level + "max_dec_frame_buffering " + std::to_string(v.max_dec_frame_buffering) +
                         " exceeds MaxDpbFrames " + std::to_string(maxDpbFrames));
    // Two ticks per frame: the fastest removal the timing allows for frames
    // without pic_struct. Only a fixed rate makes that a rate the stream keeps.
    if (s.vui_parameters_present_flag != 0 && v.timing_info_present_flag != 0 && v.num_units_in_tick != 0) {
      const double frameRate = static_cast<double>(v.time_scale) / (2.0 * v.num_units_in_tick);
      const double rate = frameRate * static_cast<double>(frameSize);
      if (rate > static_cast<double>(limits.MaxMBPS)) {
        const bool exact = v.fixed_frame_rate_flag != 0 && s.frame_mbs_only_flag != 0 && v.pic_struct_present_flag == 0;
        char text[200];
        std::snprintf(text, sizeof(text),
                      "%.3f frames/s of %llu macroblocks give %.0f macroblocks/s, above MaxMBPS %llu", frameRate,
                      static_cast<unsigned long long>(frameSize), rate,
                      static_cast<unsigned long long>(limits.MaxMBPS));
        Context.Report(kGroup, exact ? TCheckType::Error : TCheckType::Warning, clause,
                       level + text + (exact ? "" : " (at the VUI's frame rate; the rate is not fixed)"));
      }
    }
    if (s.vui_parameters_present_flag != 0 && v.nal_hrd_parameters_present_flag != 0)
      CheckHrdRates(Context, v.hrd_parameters_nal, "NAL", limits.MaxBRNal, limits.MaxCPBNal);
    if (s.vui_parameters_present_flag != 0 && v.vcl_hrd_parameters_present_flag != 0)
      CheckHrdRates(Context, v.hrd_parameters_vcl, "VCL", limits.MaxBR, limits.MaxCPB);
  }
}

}  // namespace velarin
