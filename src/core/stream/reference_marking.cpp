#include "stream/reference_marking.h"

#include <algorithm>

namespace velarin {
namespace {

// The buffer never holds more reference frames than the largest buffer of
// any level, whatever a damaged max_num_ref_frames says.
constexpr uint32_t kMaxReferenceFrames = 16;

bool IsReference(TRefUse Use) { return Use != TRefUse::Unused; }
bool Holds(const TRefFrame& Frame, TRefUse Use) {
  return (Frame.Decoded[0] && Frame.Use[0] == Use) || (Frame.Decoded[1] && Frame.Use[1] == Use);
}
bool IsReference(const TRefFrame& Frame) { return Holds(Frame, TRefUse::ShortTerm) || Holds(Frame, TRefUse::LongTerm); }

}  // namespace

int64_t FrameNumWrapOf(uint32_t FrameNum, uint32_t CurrentFrameNum, int64_t MaxFrameNum) {
  return FrameNum > CurrentFrameNum ? int64_t{FrameNum} - MaxFrameNum : int64_t{FrameNum};
}

int64_t FieldNumber(int64_t Number, bool SameParity) { return 2 * Number + (SameParity ? 1 : 0); }

int64_t TReferenceMarking::FrameNumWrap(const TRefFrame& Frame) const {
  return FrameNumWrapOf(Frame.FrameNum, FPicture.frame_num, FMaxFrameNum);
}

void TReferenceMarking::Begin(const Tseq_parameter_set_data& SPS, const TMarkedPicture& Picture) {
  FMaxFrameNum = MaxFrameNum(SPS);
  FMaxRefFrames = std::clamp<uint32_t>(SPS.max_num_ref_frames, 1, kMaxReferenceFrames);
  FPicture = Picture;
  FPicture.Marking = nullptr;
  FOperations.clear();
  FLongTermReference = Picture.Marking != nullptr && Picture.Marking->long_term_reference_flag != 0;
  FAdaptive = Picture.Marking != nullptr && Picture.Marking->adaptive_ref_pic_marking_mode_flag != 0;
  if (FAdaptive) {
    const Tdec_ref_pic_marking& m = *Picture.Marking;
    for (uint32_t i = 0; i < std::min(m.Count, kMaxMemoryManagementOperations); ++i) {
      if (m.memory_management_control_operation[i] == 0) break;
      FOperations.push_back({m.memory_management_control_operation[i], m.difference_of_pic_nums_minus1[i],
                             m.long_term_pic_num[i], m.long_term_frame_idx[i], m.max_long_term_frame_idx_plus1[i]});
    }
  }
  FFirstFieldStore = -1;
  FCurrentStore = -1;
  FCurrentMarked = false;
  if (!Picture.IDR && FHasPrevRefFrameNum && Picture.frame_num != FPrevRefFrameNum &&
      Picture.frame_num != (FPrevRefFrameNum + int64_t{1}) % FMaxFrameNum)
    FillGap(FMaxFrameNum);
  // The first field's store, when it is a reference (0 is the frame_num of
  // a first field with operation 5, as of the second).
  if (Picture.SecondField && FLastReference && Picture.nal_ref_idc != 0) {
    for (size_t i = 0; i < FFrames.size(); ++i) {
      const TRefFrame& f = FFrames[i];
      const int other = Picture.bottom_field_flag ? kTopField : kBottomField;
      if (!f.NonExisting && f.FrameNum == Picture.frame_num && f.Decoded[other] && !f.Decoded[CurrentParity()] &&
          IsReference(f.Use[other]))
        FFirstFieldStore = static_cast<int32_t>(i);
    }
  }
}

void TReferenceMarking::FillGap(int64_t MaxFrameNum) {
  const TMarkedPicture current = FPicture;
  int64_t missing = (current.frame_num + MaxFrameNum - FPrevRefFrameNum - 1) % MaxFrameNum;
  // Frames beyond the buffer's size would slide out again before the picture
  // that follows the gap: only the last ones can stay.
  auto frameNum = static_cast<uint32_t>((FPrevRefFrameNum + 1) % MaxFrameNum);
  if (missing > FMaxRefFrames) {
    frameNum = static_cast<uint32_t>((frameNum + missing - FMaxRefFrames) % MaxFrameNum);
    missing = FMaxRefFrames;
  }
  for (int64_t n = 0; n < missing; ++n, frameNum = static_cast<uint32_t>((frameNum + 1) % MaxFrameNum)) {
    FPicture = TMarkedPicture{false, 1, frameNum, false, false, false, 0, 0, nullptr};
    SlidingWindow();
    FFrames.push_back(TRefFrame{frameNum, 0, {TRefUse::ShortTerm, TRefUse::ShortTerm}, {true, true}, {0, 0}, true});
    Trim();
    DropUnused();
  }
  FPrevRefFrameNum = static_cast<uint32_t>((frameNum + MaxFrameNum - 1) % MaxFrameNum);
  FPicture = current;
}

void TReferenceMarking::End() {
  const TMarkedPicture& p = FPicture;
  FLastHadMMCO5 = false;
  FLastReference = p.nal_ref_idc != 0;
  if (p.nal_ref_idc == 0) return;
  if (p.IDR && FFirstFieldStore < 0) {
    for (TRefFrame& f : FFrames) f.Use[0] = f.Use[1] = TRefUse::Unused;
    FMaxLongTermFrameIdx = FLongTermReference ? 0 : kNoLongTermFrameIndices;
    MarkCurrent(FLongTermReference ? TRefUse::LongTerm : TRefUse::ShortTerm, 0);
  } else {
    if (!p.IDR && FAdaptive) {
      for (const TOperation& o : FOperations) Operation(o);
    } else if (!p.IDR) {
      SlidingWindow();
    }
    if (!FCurrentMarked) {
      // The second field takes the first field's long-term index with it.
      const TRefFrame* first = FFirstFieldStore >= 0 ? &FFrames[static_cast<size_t>(FFirstFieldStore)] : nullptr;
      if (first != nullptr && Holds(*first, TRefUse::LongTerm))
        MarkCurrent(TRefUse::LongTerm, first->LongTermFrameIdx);
      else
        MarkCurrent(TRefUse::ShortTerm, 0);
    }
    if (FLastHadMMCO5) AfterMMCO5();
  }
  Trim();
  DropUnused();
  FHasPrevRefFrameNum = true;
  FPrevRefFrameNum = FLastHadMMCO5 ? 0 : p.frame_num;
}

void TReferenceMarking::SlidingWindow() {
  if (FFirstFieldStore >= 0 && Holds(FFrames[static_cast<size_t>(FFirstFieldStore)], TRefUse::ShortTerm)) return;
  int32_t shortTerm = 0, longTerm = 0, oldest = -1;
  for (size_t i = 0; i < FFrames.size(); ++i) {
    const TRefFrame& f = FFrames[i];
    if (Holds(f, TRefUse::LongTerm)) ++longTerm;
    if (!Holds(f, TRefUse::ShortTerm)) continue;
    ++shortTerm;
    if (oldest < 0 || FrameNumWrap(f) < FrameNumWrap(FFrames[static_cast<size_t>(oldest)]))
      oldest = static_cast<int32_t>(i);
  }
  if (shortTerm > 0 && static_cast<uint32_t>(shortTerm + longTerm) >= FMaxRefFrames) Unmark({oldest, -1});
}

TReferenceMarking::TTarget TReferenceMarking::FindShortTerm(int64_t PicNum) const {
  for (size_t i = 0; i < FFrames.size(); ++i) {
    const TRefFrame& f = FFrames[i];
    if (!FPicture.field_pic_flag) {
      const bool frame =
          f.Decoded[0] && f.Decoded[1] && f.Use[0] == TRefUse::ShortTerm && f.Use[1] == TRefUse::ShortTerm;
      if (frame && FrameNumWrap(f) == PicNum) return {static_cast<int32_t>(i), -1};
      continue;
    }
    for (int field = 0; field < 2; ++field) {
      if (f.Decoded[field] && f.Use[field] == TRefUse::ShortTerm &&
          FieldNumber(FrameNumWrap(f), field == CurrentParity()) == PicNum)
        return {static_cast<int32_t>(i), field};
    }
  }
  return {-1, -1};
}

TReferenceMarking::TTarget TReferenceMarking::FindLongTerm(int64_t LongTermPicNum) const {
  for (size_t i = 0; i < FFrames.size(); ++i) {
    const TRefFrame& f = FFrames[i];
    if (!FPicture.field_pic_flag) {
      const bool frame = f.Decoded[0] && f.Decoded[1] && f.Use[0] == TRefUse::LongTerm && f.Use[1] == TRefUse::LongTerm;
      if (frame && f.LongTermFrameIdx == LongTermPicNum) return {static_cast<int32_t>(i), -1};
      continue;
    }
    for (int field = 0; field < 2; ++field) {
      if (f.Decoded[field] && f.Use[field] == TRefUse::LongTerm &&
          FieldNumber(f.LongTermFrameIdx, field == CurrentParity()) == LongTermPicNum)
        return {static_cast<int32_t>(i), field};
    }
  }
  return {-1, -1};
}

void TReferenceMarking::Unmark(const TTarget& Target) {
  if (Target.Store < 0) return;
  TRefFrame& f = FFrames[static_cast<size_t>(Target.Store)];
  if (Target.Field < 0)
    f.Use[0] = f.Use[1] = TRefUse::Unused;
  else
    f.Use[Target.Field] = TRefUse::Unused;
}

void TReferenceMarking::FreeLongTermIndex(uint32_t Idx, int32_t KeepStore) {
  for (size_t i = 0; i < FFrames.size(); ++i) {
    TRefFrame& f = FFrames[i];
    if (static_cast<int32_t>(i) == KeepStore || !Holds(f, TRefUse::LongTerm) || f.LongTermFrameIdx != Idx) continue;
    for (TRefUse& use : f.Use)
      if (use == TRefUse::LongTerm) use = TRefUse::Unused;
  }
}

void TReferenceMarking::Operation(const TOperation& Command) {
  const int64_t currPicNum = FPicture.field_pic_flag ? 2 * int64_t{FPicture.frame_num} + 1 : FPicture.frame_num;
  const int64_t picNumX = currPicNum - (int64_t{Command.DifferenceOfPicNums} + 1);
  const uint32_t idx = Command.LongTermFrameIdx;
  switch (Command.Op) {
    case 1:
      Unmark(FindShortTerm(picNumX));
      break;
    case 2:
      Unmark(FindLongTerm(Command.LongTermPicNum));
      break;
    case 3: {
      const TTarget t = FindShortTerm(picNumX);
      if (t.Store < 0) break;
      // The other field of the same frame may keep the index it shares.
      FreeLongTermIndex(idx, FPicture.field_pic_flag ? t.Store : -1);
      TRefFrame& f = FFrames[static_cast<size_t>(t.Store)];
      if (t.Field < 0)
        f.Use[0] = f.Use[1] = TRefUse::LongTerm;
      else
        f.Use[t.Field] = TRefUse::LongTerm;
      f.LongTermFrameIdx = idx;
      break;
    }
    case 4:
      FMaxLongTermFrameIdx = Command.MaxLongTermFrameIdxPlus1 == 0 ? kNoLongTermFrameIndices
                                                                   : int64_t{Command.MaxLongTermFrameIdxPlus1} - 1;
      for (TRefFrame& f : FFrames) {
        if (f.LongTermFrameIdx <= FMaxLongTermFrameIdx) continue;
        for (TRefUse& use : f.Use)
          if (use == TRefUse::LongTerm) use = TRefUse::Unused;
      }
      break;
    case 5:
      for (TRefFrame& f : FFrames) f.Use[0] = f.Use[1] = TRefUse::Unused;
      FMaxLongTermFrameIdx = kNoLongTermFrameIndices;
      FLastHadMMCO5 = true;
      break;
    case 6:
      FreeLongTermIndex(idx, FFirstFieldStore);
      MarkCurrent(TRefUse::LongTerm, idx);
      break;
    default:
      break;  // a damaged operation changes nothing
  }
}

void TReferenceMarking::MarkCurrent(TRefUse Use, uint32_t LongTermFrameIdx) {
  const TMarkedPicture& p = FPicture;
  if (FFirstFieldStore < 0) {
    TRefFrame f{p.frame_num, 0, {TRefUse::Unused, TRefUse::Unused}, {false, false}, {p.TopPoc, p.BottomPoc}, false};
    FFrames.push_back(f);
    FCurrentStore = static_cast<int32_t>(FFrames.size() - 1);
  } else {
    FCurrentStore = FFirstFieldStore;
  }
  TRefFrame& f = FFrames[static_cast<size_t>(FCurrentStore)];
  for (int field = 0; field < 2; ++field) {
    if (p.field_pic_flag && field != CurrentParity()) continue;
    f.Decoded[field] = true;
    f.Use[field] = Use;
    f.Poc[field] = field == kTopField ? p.TopPoc : p.BottomPoc;
  }
  if (Use == TRefUse::LongTerm) f.LongTermFrameIdx = LongTermFrameIdx;
  FCurrentMarked = true;
}

void TReferenceMarking::AfterMMCO5() {
  // The picture counts as frame_num 0, and its order counts as relative to
  // itself, for the pictures that follow.
  TRefFrame& f = FFrames[static_cast<size_t>(FCurrentStore)];
  f.FrameNum = 0;
  if (FPicture.field_pic_flag) {
    f.Poc[CurrentParity()] = 0;
    return;
  }
  const int64_t temp = std::min(f.Poc[0], f.Poc[1]);
  f.Poc[0] -= temp;
  f.Poc[1] -= temp;
}

void TReferenceMarking::Trim() {
  // A damaged stream can mark more frames than the buffer holds: the oldest
  // short-term frame goes first, else the long-term frame of the lowest index.
  for (;;) {
    int32_t count = 0, oldestShort = -1, lowestLong = -1;
    for (size_t i = 0; i < FFrames.size(); ++i) {
      const TRefFrame& f = FFrames[i];
      if (!IsReference(f)) continue;
      ++count;
      const auto index = static_cast<int32_t>(i);
      if (Holds(f, TRefUse::ShortTerm) &&
          (oldestShort < 0 || FrameNumWrap(f) < FrameNumWrap(FFrames[static_cast<size_t>(oldestShort)])))
        oldestShort = index;
      if (Holds(f, TRefUse::LongTerm) &&
          (lowestLong < 0 || f.LongTermFrameIdx < FFrames[static_cast<size_t>(lowestLong)].LongTermFrameIdx))
        lowestLong = index;
    }
    if (static_cast<uint32_t>(count) <= FMaxRefFrames) return;
    Unmark({oldestShort >= 0 ? oldestShort : lowestLong, -1});
  }
}

void TReferenceMarking::DropUnused() {
  for (size_t i = FFrames.size(); i-- > 0;) {
    if (IsReference(FFrames[i])) continue;
    FFrames.erase(FFrames.begin() + static_cast<std::ptrdiff_t>(i));
    const auto index = static_cast<int32_t>(i);
    if (FFirstFieldStore == index) FFirstFieldStore = -1;
    if (FFirstFieldStore > index) --FFirstFieldStore;
    if (FCurrentStore == index) FCurrentStore = -1;
    if (FCurrentStore > index) --FCurrentStore;
  }
}

}  // namespace velarin
