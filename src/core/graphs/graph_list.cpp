#include "graphs/graph_list.h"

#include <algorithm>
#include <limits>

#include "index/h264_mapper_thread.h"

namespace velarin {
namespace {

int32_t ClampCount(size_t Size) {
  return static_cast<int32_t>(std::min<size_t>(Size, std::numeric_limits<int32_t>::max()));
}

}  // namespace

TGraphList TGraphList::Frames(TFramesFetch FetchFrames) {
  TGraphList list;
  list.FFetchFrames = std::move(FetchFrames);
  return list;
}

TGraphList TGraphList::GOPs(TGOPsFetch FetchGOPs, TFramesFetch FetchFrames) {
  TGraphList list;
  list.FGOPs = true;
  list.FFetchGOPs = std::move(FetchGOPs);
  list.FFetchFrames = std::move(FetchFrames);
  return list;
}

TGraphList TGraphList::FramesOf(TH264MapperThread& Mapper) {
  return Frames([&Mapper](std::vector<TH264FrameRecord>& Frames) {
    Mapper.GetH264FramesList(Frames);
    return Mapper.FramesListReady();
  });
}

TGraphList TGraphList::GOPsOf(TH264MapperThread& Mapper) {
  return GOPs(
      [&Mapper](std::vector<TH264GOPRecord>& GOPs) {
        Mapper.GetH264GOPsList(GOPs);
        return Mapper.GOPsListReady();
      },
      [&Mapper](std::vector<TH264FrameRecord>& Frames) {
        Mapper.GetH264FramesList(Frames);
        return Mapper.FramesListReady();
      });
}

bool TGraphList::Update() {
  if (FReady) return true;
  if (FGOPs) {
    std::vector<TH264GOPRecord> gops;
    const bool ready = FFetchGOPs && FFetchGOPs(gops);
    if (gops.size() >= FGOPList.size()) {
      FGOPList.swap(gops);
      FReady = ready;
    }
  } else {
    std::vector<TH264FrameRecord> frames;
    const bool ready = FFetchFrames && FFetchFrames(frames);
    if (frames.size() >= FFrames.size()) {
      FFrames.swap(frames);
      FReady = ready;
    }
  }
  return FReady;
}

int32_t TGraphList::Count() const { return ClampCount(FGOPs ? FGOPList.size() : FFrames.size()); }

TGraphBar TGraphList::Bar(int32_t Index) const {
  if (FGOPs) {
    const TH264GOPRecord& gop = FGOPList[Index];
    return {gop.Offset, gop.GOPSize, 7, 0, gop.FirstFrameIndex, gop.FrameCount};
  }
  const TH264FrameRecord& frame = FFrames[Index];
  return {frame.Offset, frame.FrameSize, frame.FrameType, frame.GOPIndex, 0, 0};
}

int64_t TGraphList::OffsetAt(int32_t Index) const { return FGOPs ? FGOPList[Index].Offset : FFrames[Index].Offset; }

std::optional<int32_t> TGraphList::IndexOfOffset(int64_t Offset) const {
  const int32_t count = Count();
  if (count == 0) return std::nullopt;
  // The first record starting after Offset, by binary search: the lists are in
  // stream order.
  int32_t low = 0, high = count;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (OffsetAt(middle) > Offset)
      high = middle;
    else
      low = middle + 1;
  }
  if (low < count) return low == 0 ? 0 : low - 1;
  const TGraphBar last = Bar(count - 1);
  if (Offset < last.Offset + last.Size) return count - 1;
  return std::nullopt;
}

std::optional<TGraphTarget> TGraphList::Target(int32_t Index) {
  if (Index < 0 || Index >= Count()) return std::nullopt;
  if (!FGOPs) return TGraphTarget{FFrames[Index].Offset, FFrames[Index].FrameSize};
  const TH264GOPRecord& gop = FGOPList[Index];
  const auto first = static_cast<size_t>(std::max(gop.FirstFrameIndex, 0));
  // The GOP list is built from the frame list, so a GOP's first frame is
  // listed there; fetch it again when this copy predates it.
  if (first >= FFrames.size() && FFetchFrames) FFetchFrames(FFrames);
  if (first >= FFrames.size()) return std::nullopt;
  return TGraphTarget{gop.Offset, FFrames[first].FrameSize};
}

}  // namespace velarin
