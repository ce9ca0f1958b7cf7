// The reference lists of one slice of an open document, for the syntax tree.
// They depend on every reference picture before the slice, so the stream is
// walked with the picture timeline's walk from the nearest IDR picture before
// it (or from the start of the stream), with the parameter sets found before
// that picture. The walk is bounded: a slice farther than kMaxHistoryUnits
// units from such a start gets no lists. A walk goes on from where it
// stopped when the next slice asked for lies after it in the same period,
// so that asking for every slice in order (a dump) walks the stream once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "index/h264_map.h"
#include "stream/ref_pic_lists.h"

namespace velarin {

class TVelarinDocument;

constexpr int64_t kMaxHistoryUnits = 8192;

struct TSliceRefLists {
  bool Derived = false;
  std::string Reason;  // why not, when not derived
  TRefPicLists Lists;
};

class TPictureTimelineBuilder;

class TSliceRefListsWalk {
 public:
  TSliceRefListsWalk();
  ~TSliceRefListsWalk();
  // The lists of the coded slice whose unit starts at UnitOffset.
  TSliceRefLists Derive(const TVelarinDocument& Document, int64_t UnitOffset);

 private:
  void Restart(const TVelarinDocument& Document, int64_t Start);

  uint64_t FGeneration = 0;
  int64_t FStart = -1;           // map index of the walk's first unit
  int64_t FNext = -1;            // map index of the next unit to walk
  std::vector<TH264Map> FUnits;  // the units walked: earlier parameter sets, then from FStart on
  std::unique_ptr<TPictureTimelineBuilder> FWalk;
  int64_t FTarget = -1;  // index in FUnits of the slice asked for
  TSliceRefLists FFound;
};

}  // namespace velarin
