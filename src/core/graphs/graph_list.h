// The list a graph window draws: the frame list or the GOP list of the
// indexer, pulled again whenever the window asks (the indexer extends its
// lists only when asked), with the lookups the window and its owner need.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "index/frame_list.h"

namespace velarin {

class TH264MapperThread;

// One bar: a frame, or a GOP.
struct TGraphBar {
  int64_t Offset;
  int64_t Size;
  int32_t FrameType;        // frames only (7 for GOPs)
  int32_t GOPIndex;         // frames only
  int32_t FirstFrameIndex;  // GOPs only
  int32_t FrameCount;       // GOPs only
};

// Where the main window goes for a bar: the frame's offset and size, or for a
// GOP its first frame's offset and size.
struct TGraphTarget {
  int64_t Offset;
  int64_t Length;
};

class TGraphList {
 public:
  // Fill the vector with the current list and answer whether it is complete.
  using TFramesFetch = std::function<bool(std::vector<TH264FrameRecord>& Frames)>;
  using TGOPsFetch = std::function<bool(std::vector<TH264GOPRecord>& GOPs)>;

  static TGraphList Frames(TFramesFetch FetchFrames);
  static TGraphList GOPs(TGOPsFetch FetchGOPs, TFramesFetch FetchFrames);
  // The two lists of an indexer, which must outlive the list.
  static TGraphList FramesOf(TH264MapperThread& Mapper);
  static TGraphList GOPsOf(TH264MapperThread& Mapper);

  // 0 frame list, 1 GOP list.
  int32_t ListType() const { return FGOPs ? 1 : 0; }
  // Pulls the current list; answers whether it is complete. A failed fetch
  // keeps what was there (records never change once listed).
  bool Update();
  bool Ready() const { return FReady; }
  int32_t Count() const;
  // Index must be below Count().
  TGraphBar Bar(int32_t Index) const;
  // Index of the record holding byte Offset: the last record starting at or
  // before it (the first record for an offset before it), or for an offset
  // past the last record's start, the last record while the offset is inside
  // it. None for an empty list or an offset at or past the last record's end.
  std::optional<int32_t> IndexOfOffset(int64_t Offset) const;
  // None when Index is not a listed record.
  std::optional<TGraphTarget> Target(int32_t Index);

 private:
  TGraphList() = default;
  int64_t OffsetAt(int32_t Index) const;

  bool FGOPs = false;
  bool FReady = false;
  TFramesFetch FFetchFrames;
  TGOPsFetch FFetchGOPs;
  std::vector<TH264FrameRecord> FFrames;
  std::vector<TH264GOPRecord> FGOPList;
};

}  // namespace velarin
