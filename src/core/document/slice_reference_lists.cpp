#include "document/slice_reference_lists.h"

#include <algorithm>

#include "analysis/picture_timeline.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"

namespace velarin {
namespace {

// Parameter sets taken from before the walk's start, nearest first: enough
// for every SPS and a good many PPS ids a stream repeats there.
constexpr int kMaxEarlierParameterSets = 64;
// Units of an IDR picture and its access unit walked back over to find its first slice.
constexpr int64_t kMaxIdrPictureUnits = 256;

int32_t TypeAt(const TH264MapperThread& Mapper, int64_t Index) {
  TH264Map r{};
  return Mapper.MapRecord(Index, r) ? r.NALUnitType : -1;
}

// Index of the map record of the unit at Offset, or -1.
int64_t IndexOf(const TH264MapperThread& Mapper, int64_t Offset) {
  int64_t lo = 0, hi = Mapper.MapCount();
  TH264Map r{};
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (!Mapper.MapRecord(mid, r)) return -1;
    if (r.Offset < Offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < Mapper.MapCount() && Mapper.MapRecord(lo, r) && r.Offset == Offset ? lo : -1;
}

// First unit of the walk: the nearest IDR picture's access unit, or the
// stream's start; -1 when neither lies within reach.
int64_t WalkStart(const TH264MapperThread& Mapper, int64_t Selected) {
  int64_t idr = -1;
  for (int64_t i = Selected; i >= 0 && Selected - i <= kMaxHistoryUnits; --i) {
    if (TypeAt(Mapper, i) == 5) {
      idr = i;
      break;
    }
  }
  if (idr < 0) return Selected <= kMaxHistoryUnits ? 0 : -1;
  // Back to the picture's first slice and the units that open its access unit.
  for (int64_t n = 0; idr > 0 && n < kMaxIdrPictureUnits; ++n) {
    const int32_t type = TypeAt(Mapper, idr - 1);
    if (IsVCLNALUnitType(type) && type != 5) break;
    --idr;
  }
  return idr;
}

}  // namespace

TSliceRefListsWalk::TSliceRefListsWalk() = default;
TSliceRefListsWalk::~TSliceRefListsWalk() = default;

void TSliceRefListsWalk::Restart(const TVelarinDocument& Document, int64_t Start) {
  const TH264MapperThread& mapper = *Document.Mapper();
  FUnits.clear();
  TH264Map r{};
  for (int64_t i = Start - 1, scanned = 0; i >= 0 && scanned < kMaxHistoryUnits; --i, ++scanned) {
    if (!mapper.MapRecord(i, r)) break;
    if (r.NALUnitType != 7 && r.NALUnitType != 8) continue;
    FUnits.push_back(r);
    if (static_cast<int>(FUnits.size()) == kMaxEarlierParameterSets) break;
  }
  std::reverse(FUnits.begin(), FUnits.end());
  FGeneration = Document.Generation();
  FStart = FNext = Start;
  FWalk = std::make_unique<TPictureTimelineBuilder>(Document.File());
  FWalk->ObserveSliceLists([this](int64_t Index, const TRefPicLists& Lists) {
    if (Index != FTarget) return;
    FFound.Derived = true;
    FFound.Lists = Lists;
  });
}

TSliceRefLists TSliceRefListsWalk::Derive(const TVelarinDocument& Document, int64_t UnitOffset) {
  TSliceRefLists out;
  const TH264MapperThread* mapper = Document.Mapper();
  const int64_t selected = mapper != nullptr ? IndexOf(*mapper, UnitOffset) : -1;
  if (selected < 0) {
    out.Reason = "the stream is not indexed up to this slice yet";
    return out;
  }
  const int64_t start = WalkStart(*mapper, selected);
  if (start < 0) {
    out.Reason = "no IDR picture within " + std::to_string(kMaxHistoryUnits) + " units before this slice";
    return out;
  }
  if (!FWalk || FGeneration != Document.Generation() || FStart != start || selected < FNext) Restart(Document, start);
  TH264Map r{};
  for (; FNext <= selected && mapper->MapRecord(FNext, r); ++FNext) FUnits.push_back(r);
  FTarget = static_cast<int64_t>(FUnits.size()) - 1;
  FFound = TSliceRefLists{};
  FWalk->Update(
      [this](int64_t Index, TH264Map& Record) {
        if (Index < 0 || Index >= static_cast<int64_t>(FUnits.size())) return false;
        Record = FUnits[static_cast<size_t>(Index)];
        return true;
      },
      static_cast<int64_t>(FUnits.size()), false);
  out = FFound;
  if (!out.Derived) out.Reason = "the slice's header or parameter sets could not be read, or it is a redundant slice";
  return out;
}

}  // namespace velarin
