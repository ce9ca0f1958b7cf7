#include "analysis/picture_order_count.h"

#include <algorithm>
#include <limits>

namespace velarin {
namespace {

// Damaged streams can drive the sums anywhere; they saturate instead of overflowing.
int64_t Add(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
int64_t Mul(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

TPocResult Result(const TPocInput& Picture, int64_t Top, int64_t Bottom) {
  if (!Picture.field_pic_flag) return {Top, Bottom, std::min(Top, Bottom)};
  return Picture.bottom_field_flag ? TPocResult{0, Bottom, Bottom} : TPocResult{Top, 0, Top};
}

}  // namespace

TPocResult TPicOrderCounter::Next(const Tseq_parameter_set_data& SPS, const TPocInput& Picture) {
  TPocResult r{};
  switch (SPS.pic_order_cnt_type) {
    case 0:
      r = Type0(SPS, Picture);
      break;
    case 1:
    case 2: {
      const int64_t offset = FrameNumOffset(SPS, Picture);
      r = SPS.pic_order_cnt_type == 1 ? Type1(SPS, Picture, offset) : Type2(Picture, offset);
      // After operation 5 the picture counts as frame_num 0 with offset 0.
      FPrevFrameNumOffset = Picture.HasMMCO5 ? 0 : offset;
      FPrevFrameNum = Picture.HasMMCO5 ? 0 : Picture.frame_num;
      break;
    }
    default:
      break;  // a damaged SPS: no order count
  }
  FPrevHadMMCO5 = Picture.HasMMCO5;
  return r;
}

TPocResult TPicOrderCounter::Type0(const Tseq_parameter_set_data& SPS, const TPocInput& Picture) {
  if (Picture.IDR) {
    FPrevPicOrderCntMsb = 0;
    FPrevPicOrderCntLsb = 0;
  }
  const int64_t maxLsb = int64_t{1} << std::min<uint32_t>(SPS.log2_max_pic_order_cnt_lsb_minus4 + 4, 32);
  const int64_t lsb = Picture.pic_order_cnt_lsb;
  int64_t msb = FPrevPicOrderCntMsb;
  if (lsb < FPrevPicOrderCntLsb && FPrevPicOrderCntLsb - lsb >= maxLsb / 2)
    msb = Add(FPrevPicOrderCntMsb, maxLsb);
  else if (lsb > FPrevPicOrderCntLsb && lsb - FPrevPicOrderCntLsb > maxLsb / 2)
    msb = Add(FPrevPicOrderCntMsb, -maxLsb);
  const int64_t top = Add(msb, lsb);
  const int64_t bottom = Picture.field_pic_flag ? top : Add(top, Picture.delta_pic_order_cnt_bottom);
  const TPocResult r = Result(Picture, top, bottom);
  if (Picture.nal_ref_idc != 0) {
    if (!Picture.HasMMCO5) {
      FPrevPicOrderCntMsb = msb;
      FPrevPicOrderCntLsb = lsb;
    } else {
      // The operation subtracts the picture's own order count: a frame or top
      // field leaves its top count less that, a bottom field leaves 0.
      FPrevPicOrderCntMsb = 0;
      const bool bottomField = Picture.field_pic_flag && Picture.bottom_field_flag;
      FPrevPicOrderCntLsb = bottomField ? 0 : Add(r.TopFieldOrderCnt, -r.PicOrderCnt);
    }
  }
  return r;
}

int64_t TPicOrderCounter::FrameNumOffset(const Tseq_parameter_set_data& SPS, const TPocInput& Picture) const {
  if (Picture.IDR) return 0;
  const int64_t prev = FPrevHadMMCO5 ? 0 : FPrevFrameNumOffset;
  return FPrevFrameNum > Picture.frame_num ? Add(prev, MaxFrameNum(SPS)) : prev;
}

TPocResult TPicOrderCounter::Type1(const Tseq_parameter_set_data& SPS, const TPocInput& Picture,
                                   int64_t FrameNumOffset) const {
  const int64_t cycle = std::min<uint32_t>(SPS.num_ref_frames_in_pic_order_cnt_cycle, kMaxRefFramesInPicOrderCntCycle);
  int64_t absFrameNum = cycle != 0 ? Add(FrameNumOffset, Picture.frame_num) : 0;
  if (Picture.nal_ref_idc == 0 && absFrameNum > 0) --absFrameNum;
  int64_t expected = 0;
  if (absFrameNum > 0) {
    const int64_t cycleCnt = (absFrameNum - 1) / cycle;
    const int64_t inCycle = (absFrameNum - 1) % cycle;
    int64_t perCycle = 0;
    for (int64_t i = 0; i < cycle; ++i) perCycle = Add(perCycle, SPS.offset_for_ref_frame[i]);
    expected = Mul(cycleCnt, perCycle);
    for (int64_t i = 0; i <= inCycle; ++i) expected = Add(expected, SPS.offset_for_ref_frame[i]);
  }
  if (Picture.nal_ref_idc == 0) expected = Add(expected, SPS.offset_for_non_ref_pic);
  const int64_t d0 = Picture.delta_pic_order_cnt[0];
  if (!Picture.field_pic_flag) {
    const int64_t top = Add(expected, d0);
    return Result(Picture, top, Add(Add(top, SPS.offset_for_top_to_bottom_field), Picture.delta_pic_order_cnt[1]));
  }
  if (!Picture.bottom_field_flag) return Result(Picture, Add(expected, d0), 0);
  return Result(Picture, 0, Add(Add(expected, SPS.offset_for_top_to_bottom_field), d0));
}

TPocResult TPicOrderCounter::Type2(const TPocInput& Picture, int64_t FrameNumOffset) {
  int64_t temp = 0;
  if (!Picture.IDR) {
    temp = Mul(2, Add(FrameNumOffset, Picture.frame_num));
    if (Picture.nal_ref_idc == 0) temp = Add(temp, -1);
  }
  return Result(Picture, temp, temp);
}

}  // namespace velarin
