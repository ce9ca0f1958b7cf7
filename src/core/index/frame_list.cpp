#include "index/frame_list.h"

namespace velarin {
namespace {

// Inside a picture, its further slices (first_mb_in_slice not 0) and the VCL
// units that are no slices (data partitions B and C, slice extensions) belong
// to it; anything else ends it.
bool ContinuesPicture(const TH264Map& Unit) {
  if (IsSliceNALUnitType(Unit.NALUnitType)) return Unit.FirstMBInSlice != 0;
  return IsVCLNALUnitType(Unit.NALUnitType);
}

int64_t UnitEnd(const TH264Map& Unit) { return Unit.Offset + Unit.NALUnitSize; }

}  // namespace

void TFrameListBuilder::StartPicture(TPending& Pending, const TH264Map& Slice) {
  Pending.Frame.FrameType = SliceTypeToFrameType(Slice.SliceType);
  Pending.InsidePicture = true;
}

void TFrameListBuilder::Emit(TH264FrameRecord Frame, int64_t FrameEnd, int64_t MapIndex) {
  if (!FFramesList.empty() && Frame.FrameType == 0) ++FGOPCount;
  Frame.GOPIndex = FGOPCount;
  FFramesList.push_back(Frame);
  FLastFrameOffset = FrameEnd;
  FLastFrameMap = MapIndex;
}

void TFrameListBuilder::Update(const TH264MapStore& Map, int64_t Count, bool Finished) {
  if (FFramesListReady) return;
  if (Count <= 0) {
    FFramesListReady = Finished;  // a complete map without units has no frames
    return;
  }
  // Restores the GOP number after a pass that failed half-way.
  if (FLastFrameMap != 0 && !FFramesList.empty()) FGOPCount = FFramesList.back().GOPIndex;
  // The first frame starts at the first unit, not at the start of the file.
  if (FLastFrameMap == 0 && FFramesList.empty()) FLastFrameOffset = Map.At(0).Offset;
  TPending pending{{FLastFrameOffset, 0, 7, 0}, false};
  const int64_t last = Count - 1;
  int64_t i = FLastFrameMap;
  while (i < last) {
    const TH264Map& unit = Map.At(i);
    if (!pending.InsidePicture) {
      if (IsSliceNALUnitType(unit.NALUnitType)) StartPicture(pending, unit);
      ++i;
    } else if (ContinuesPicture(unit)) {
      ++i;
    } else {
      pending.Frame.FrameSize = unit.Offset - pending.Frame.Offset;
      Emit(pending.Frame, unit.Offset, i);
      // This unit opens the next frame and is looked at again outside a picture.
      pending = {{unit.Offset, 0, 7, 0}, false};
    }
  }

  // The last unit decides how the pending frame ends; until the map is complete
  // a later unit may still change that, so the frame waits.
  const TH264Map& tail = Map.At(last);
  const bool tail_is_slice = IsSliceNALUnitType(tail.NALUnitType);
  TH264FrameRecord ending[2];
  int count = 0;
  if (pending.InsidePicture && (!tail_is_slice || tail.FirstMBInSlice != 0)) {
    pending.Frame.FrameSize = UnitEnd(tail) - pending.Frame.Offset;
    ending[count++] = pending.Frame;
  } else if (!pending.InsidePicture && tail_is_slice) {
    StartPicture(pending, tail);
    pending.Frame.FrameSize = UnitEnd(tail) - pending.Frame.Offset;
    ending[count++] = pending.Frame;
  } else if (pending.InsidePicture) {
    pending.Frame.FrameSize = tail.Offset - pending.Frame.Offset;
    ending[count++] = pending.Frame;
    ending[count++] = {tail.Offset, tail.NALUnitSize, SliceTypeToFrameType(tail.SliceType), 0};
  }
  if (!Finished) return;
  for (int k = 0; k < count; ++k) Emit(ending[k], UnitEnd(tail), last);
  FFramesListReady = true;
}

void TGOPListBuilder::Update(const std::vector<TH264FrameRecord>& Frames, bool FramesReady) {
  if (FGOPsListReady) return;
  const int64_t frame_count = static_cast<int64_t>(Frames.size());
  TH264GOPRecord pending{};
  bool open = false;
  for (int64_t i = FLastGOPFrame; i < frame_count; ++i) {
    const TH264FrameRecord& frame = Frames[i];
    if (i == 0 || frame.FrameType == 0) {
      if (open) {
        FGOPsList.push_back(pending);
        FLastGOPFrame = i;
      }
      pending = {frame.Offset, frame.FrameSize, static_cast<int32_t>(i), 1};
      open = true;
    } else if (open) {
      ++pending.FrameCount;
      pending.GOPSize += frame.FrameSize;
    }
  }
  if (!FramesReady) return;
  if (open) FGOPsList.push_back(pending);
  FGOPsListReady = true;
}

}  // namespace velarin
