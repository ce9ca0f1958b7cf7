/*
 * Runs a background indexer that walks the file forward and appends each unit it finds to the map,
 * while queries answer either from that map or by scanning the file directly on a second stream.
 * Each query wraps its wish in a small sink whose OnUnit returns false to end the scanner's walk.
 * The indexer stores its progress atomics after the records they cover, and map queries load them
 * before the record count, so a query trusts only the part of the map the indexer has passed.
 * Direct scans share one window and FTempMapperList under FReserveLock, and the frame and GOP
 * lists are extended under FCriticalsection. SetH264MapperFile must run once before any indexing
 * or direct scan can succeed.
 */
#include "index/h264_mapper_thread.h"

#include <algorithm>
#include <string>

#include "log.h"

namespace velarin {
namespace {

// A negative NALUnitType accepts every unit; e.g. -1 matches all, 5 matches only type 5.
bool TypeMatches(const TH264Map& Unit, int32_t NALUnitType) {
  return NALUnitType < 0 || Unit.NALUnitType == NALUnitType;
}

void LogCallError(const char* Operation) { Log(std::string("Error in TH264MapperThread.") + Operation + " call..."); }

// Collects the units of a direct scan for one query.
class TFirstMatch : public TUnitSink {
 public:
  TFirstMatch(int32_t NALUnitType, int64_t SkipOffset) : FType(NALUnitType), FSkip(SkipOffset) {}
  // Returning false ends the walk at the first matching unit; a unit starting exactly at FSkip is
  // passed over, so a non-inclusive search does not return the unit at its own Offset.
  bool OnUnit(const TH264Map& Unit, uint8_t /*Header*/, const uint8_t* /*Whole*/) override {
    if (!TypeMatches(Unit, FType) || Unit.Offset == FSkip) return true;
    Result = Unit;
    Found = true;
    return false;
  }
  TH264Map Result{};
  bool Found = false;

 private:
  int32_t FType;
  int64_t FSkip;  // -1 skips nothing
};

// Keeps only the first SPS (type 7) and the first PPS (type 8) it is given, writing them straight
// into the caller's records, and asks to stop once both are held, so a walk fed nearest-first
// yields the nearest pair.
class TNearestSPSAndPPS : public TUnitSink {
 public:
  TNearestSPSAndPPS(TH264Map& SPS, TH264Map& PPS) : FSPS(SPS), FPPS(PPS) {}
  bool OnUnit(const TH264Map& Unit, uint8_t /*Header*/, const uint8_t* /*Whole*/) override {
    if (Unit.NALUnitType == 7 && !HaveSPS) FSPS = Unit, HaveSPS = true;
    if (Unit.NALUnitType == 8 && !HavePPS) FPPS = Unit, HavePPS = true;
    return !(HaveSPS && HavePPS);
  }
  bool HaveSPS = false;
  bool HavePPS = false;

 private:
  TH264Map& FSPS;
  TH264Map& FPPS;
};

class TCollect : public TUnitSink {
 public:
  // The size check counts everything already in List, so across several backward windows it stops
  // once the total reaches Wanted; e.g. with Wanted 3, the third push returns false.
  TCollect(std::vector<TH264Map>& List, size_t Wanted) : FList(List), FWanted(Wanted) {}
  bool OnUnit(const TH264Map& Unit, uint8_t /*Header*/, const uint8_t* /*Whole*/) override {
    FList.push_back(Unit);
    return FList.size() < FWanted;
  }

 private:
  std::vector<TH264Map>& FList;
  size_t FWanted;
};

}  // namespace

// Appends the indexer's units to the map and publishes its progress.
class TH264MapperThread::TMapAppender : public TUnitSink {
 public:
  explicit TMapAppender(TH264MapperThread& Owner) : FOwner(Owner) {}
  bool OnUnit(const TH264Map& Unit, uint8_t Header, const uint8_t* /*Whole*/) override {
    // A failed append ends the indexer's walk with Stopped.
    if (!FOwner.FMapperList.Append(Unit, Header)) return false;
    // Progress moves only after the record is in the map; the release store pairs with the acquire
    // load in LastMappedOffset, so a reader that sees this offset also sees the record.
    FOwner.FLastOffset.store(Unit.Offset, std::memory_order_release);
    return true;
  }

 private:
  TH264MapperThread& FOwner;
};

TH264MapperThread::TH264MapperThread() : TH264MapperThread(TWindowScanner::kDefaultWindowSize) {}

// Only the indexer's scanner reads ahead on a thread; both scanners watch FExitEvent, so the
// destructor's stop request reaches either walk.
TH264MapperThread::TH264MapperThread(int32_t WindowSize)
    : FScanner(FFileStream, WindowSize, FExitEvent, TReadAhead::Thread),
      FReserveScanner(FReserveFS, WindowSize, FExitEvent) {}

TH264MapperThread::~TH264MapperThread() {
  // The stop request comes before the join, so a running walk returns Cancelled at its next check
  // instead of finishing the whole range.
  FExitEvent.store(true, std::memory_order_relaxed);
  if (FThread.joinable()) FThread.join();
}

bool TH264MapperThread::SetH264MapperFile(const std::string& FileName, int64_t StartPosition, int64_t EndPosition) {
  try {
    // A joinable thread means a file was already set; the call fails without touching the open
    // streams.
    if (FThread.joinable()) return false;
    // Both streams must open; if either fails, both are closed so neither stays half open.
    if (!FFileStream.Open(FileName) || !FReserveFS.Open(FileName)) {
      FFileStream.Close();
      FReserveFS.Close();
      return false;
    }
    FFileName = FileName;
    FFileSize = FFileStream.Size();
    FStartPos = std::max<int64_t>(StartPosition, 0);
    // E.g. StartPosition 100 with EndPosition 50 indexes from 100 to the end of the file; a
    // negative start becomes 0.
    FEndPos = EndPosition > StartPosition ? EndPosition : FFileSize;
    // Set before the thread exists, so Running() is already true when this returns.
    FRunning.store(true, std::memory_order_release);
    FThread = std::thread([this] { Execute(); });
    return true;
  } catch (...) {
    Log("Error in TH264MapperThread.SetH264MapperList call...");
    FFileStream.Close();
    FReserveFS.Close();
    return false;
  }
}

void TH264MapperThread::Execute() {
  // Clears FRunning on every way out of Execute, exceptions included, and only after FShrunkTo and
  // FFinished are stored.
  struct TRunningFlag {
    std::atomic<bool>& Flag;
    ~TRunningFlag() { Flag.store(false, std::memory_order_release); }
  } running{FRunning};
  try {
    TMapAppender appender(*this);
    const TScanResult result = FScanner.WalkForward(FStartPos, FEndPos, appender);
    // A file that shrank is indexed as far as its data went: the map is
    // complete for what is left, and the owner is told.
    FShrunkTo.store(FScanner.ShortEnd(), std::memory_order_release);
    switch (result) {
      case TScanResult::Completed:
        // Only a walk that completed marks the map whole; a cancelled walk leaves Finished false
        // and logs nothing.
        FFinished.store(true, std::memory_order_release);
        break;
      case TScanResult::Cancelled:
        break;
      case TScanResult::Stopped:  // the map is full
      case TScanResult::ReadError:
        LogCallError("Execute");
        break;
    }
  } catch (...) {
    LogCallError("Execute");
  }
}

uint8_t TH264MapperThread::MapHeaderByte(int64_t Index) const {
  return Index >= 0 && Index < FMapperList.Count() ? FMapperList.HeaderAt(Index) : 0;
}

bool TH264MapperThread::MapRecord(int64_t Index, TH264Map& H264Map) const {
  if (Index < 0 || Index >= FMapperList.Count()) {
    // An index outside the map yields a zeroed record and false.
    ZeroMemoryH264Map(H264Map);
    return false;
  }
  H264Map = FMapperList.At(Index);
  return true;
}

bool TH264MapperThread::GetH264NextMapRecord(int64_t Offset, TH264Map& H264Map, bool IncludeStart,
                                             int32_t NALUnitType) {
  try {
    ZeroMemoryH264Map(H264Map);
    // Progress first, then the count: the count then covers what progress says.
    if (!Finished() && Offset >= LastMappedOffset()) return false;
    const int64_t count = FMapperList.Count();
    // LowerBound gives the first unit at or after Offset, UpperBound the first strictly after it;
    // the loop then steps forward to the first unit of the wanted type.
    int64_t i = IncludeStart ? FMapperList.LowerBound(Offset, count) : FMapperList.UpperBound(Offset, count);
    for (; i < count; ++i) {
      if (TypeMatches(FMapperList.At(i), NALUnitType)) {
        H264Map = FMapperList.At(i);
        return true;
      }
    }
    return false;
  } catch (...) {
    LogCallError("GetH264NextMapRecord");
    return false;
  }
}

bool TH264MapperThread::GetH264PrevMapRecord(int64_t Offset, TH264Map& H264Map, bool IncludeEnd, int32_t NALUnitType) {
  try {
    ZeroMemoryH264Map(H264Map);
    // Beyond the last mapped unit the map may still miss the nearest units.
    if (!Finished() && Offset > LastMappedOffset()) return false;
    const int64_t count = FMapperList.Count();
    // With IncludeEnd a unit starting exactly at Offset counts; without it only units below Offset
    // do, and the loop walks down from the nearest.
    const int64_t bound = IncludeEnd ? FMapperList.UpperBound(Offset, count) : FMapperList.LowerBound(Offset, count);
    for (int64_t i = bound - 1; i >= 0; --i) {
      if (TypeMatches(FMapperList.At(i), NALUnitType)) {
        H264Map = FMapperList.At(i);
        return true;
      }
    }
    return false;
  } catch (...) {
    LogCallError("GetH264PrevMapRecord");
    return false;
  }
}

bool TH264MapperThread::GetH264PrevSPSAndPPSMapRecord(int64_t Offset, TH264Map& H264SPSMap, TH264Map& H264PPSMap) {
  try {
    ZeroMemoryH264Map(H264SPSMap);
    ZeroMemoryH264Map(H264PPSMap);
    if (!Finished() && Offset > LastMappedOffset()) return false;
    const int64_t count = FMapperList.Count();
    const int64_t bound = FMapperList.LowerBound(Offset, count);
    TNearestSPSAndPPS nearest(H264SPSMap, H264PPSMap);
    // The nearest before Offset; one still missing then is taken from the
    // first at or after Offset.
    bool more = true;
    // The sink writes into the caller's records directly, so a false answer may still leave one of
    // the two filled.
    for (int64_t i = bound - 1; i >= 0 && more; --i)
      more = nearest.OnUnit(FMapperList.At(i), FMapperList.HeaderAt(i), nullptr);
    for (int64_t i = bound; i < count && more; ++i)
      more = nearest.OnUnit(FMapperList.At(i), FMapperList.HeaderAt(i), nullptr);
    return nearest.HaveSPS && nearest.HavePPS;
  } catch (...) {
    LogCallError("GetH264PrevSPSAndPPSMapRecord");
    return false;
  }
}

bool TH264MapperThread::ReserveStreamOpen(const char* Operation) const {
  if (FReserveFS.IsOpen()) return true;
  Log(std::string("Error in TH264MapperThread.") + Operation + " - filestream is not open.");
  return false;
}

bool TH264MapperThread::CompleteSize(TH264Map& Unit) {
  // A negative size marks a unit whose end lay beyond the window that found it; MeasureUnit
  // searches forward for the next start code up to FEndPos, and only a completed search counts.
  if (Unit.NALUnitSize >= 0) return true;
  return FReserveScanner.MeasureUnit(Unit.Offset, FEndPos, Unit.NALUnitSize) == TScanResult::Completed;
}

bool TH264MapperThread::FindH264NextNALUnit(int64_t Offset, TH264Map& H264Map, bool IncludeStart, int32_t NALUnitType) {
  try {
    ZeroMemoryH264Map(H264Map);
    std::lock_guard lock(FReserveLock);
    if (!ReserveStreamOpen("FindH264NextNALUnit")) return false;
    // Without IncludeStart, Offset becomes the skipped offset, so the unit starting there is
    // passed over.
    TFirstMatch match(NALUnitType, IncludeStart ? -1 : Offset);
    const TScanResult result = FReserveScanner.WalkForward(Offset, FEndPos, match);
    // A read error is logged, but a match found before it still answers.
    if (result == TScanResult::ReadError) LogCallError("FindH264NextNALUnit");
    if (!match.Found) return false;
    H264Map = match.Result;
    return true;
  } catch (...) {
    LogCallError("FindH264NextNALUnit");
    return false;
  }
}

bool TH264MapperThread::FindH264PrevNALUnit(int64_t Offset, TH264Map& H264Map, bool IncludeEnd, int32_t NALUnitType) {
  try {
    ZeroMemoryH264Map(H264Map);
    std::lock_guard lock(FReserveLock);
    if (!ReserveStreamOpen("FindH264PrevNALUnit")) return false;
    // hi is an exclusive bound: with IncludeEnd and Offset 1000 it is 1001, so a unit starting at
    // 1000 is in range; it never exceeds FEndPos.
    const int64_t hi = std::min(IncludeEnd ? Offset + 1 : Offset, FEndPos);
    TFirstMatch match(NALUnitType, -1);
    int64_t next_start = -1;
    const TScanResult result =
        FReserveScanner.WalkBackward(hi - FReserveScanner.BackwardSpan(), hi, FEndPos, next_start, match);
    if (result == TScanResult::ReadError) LogCallError("FindH264PrevNALUnit");
    // A unit found this way may still lack its size and is measured before it is returned.
    if (!match.Found || !CompleteSize(match.Result)) return false;
    H264Map = match.Result;
    return true;
  } catch (...) {
    LogCallError("FindH264PrevNALUnit");
    return false;
  }
}

bool TH264MapperThread::FindH264PrevSPSAndPPS(int64_t Offset, TH264Map& H264SPSMap, TH264Map& H264PPSMap) {
  try {
    ZeroMemoryH264Map(H264SPSMap);
    ZeroMemoryH264Map(H264PPSMap);
    std::lock_guard lock(FReserveLock);
    if (!ReserveStreamOpen("FindH264PrevSPSAndPPS")) return false;
    TH264Map sps, pps;
    ZeroMemoryH264Map(sps);
    ZeroMemoryH264Map(pps);
    TNearestSPSAndPPS nearest(sps, pps);
    // Units starting exactly at Offset are excluded; both records must be found and measured, or
    // the caller's records stay zeroed.
    const int64_t hi = std::min(Offset, FEndPos);
    int64_t next_start = -1;
    const TScanResult result =
        FReserveScanner.WalkBackward(hi - FReserveScanner.BackwardSpan(), hi, FEndPos, next_start, nearest);
    if (result == TScanResult::ReadError) LogCallError("FindH264PrevSPSAndPPS");
    if (!nearest.HaveSPS || !nearest.HavePPS || !CompleteSize(sps) || !CompleteSize(pps)) return false;
    H264SPSMap = sps;
    H264PPSMap = pps;
    return true;
  } catch (...) {
    LogCallError("FindH264PrevSPSAndPPS");
    return false;
  }
}

bool TH264MapperThread::FindH264PrevSeveralNALUnits(int64_t Offset, std::vector<TH264Map>& H264MapList,
                                                    int32_t NumberOfElements, bool IncludeEnd) {
  try {
    H264MapList.clear();
    std::lock_guard lock(FReserveLock);
    // Cleared under the lock before any return, so a failed or refused scan leaves no stale units.
    FTempMapperList.clear();
    if (!ReserveStreamOpen("FindH264PrevSeveralNALUnits")) return false;
    // Asking for no units succeeds at once with an empty list.
    if (NumberOfElements <= 0) return true;
    TCollect collect(FTempMapperList, static_cast<size_t>(NumberOfElements));
    int64_t hi = std::min(IncludeEnd ? Offset + 1 : Offset, FEndPos);
    // next_start carries over between windows, so the highest unit of a lower window takes its
    // size from the lowest unit found in the window above it.
    int64_t next_start = -1;
    // Walks down one span at a time until the start of the file or until the sink has enough
    // units; any other result aborts with an empty answer.
    while (hi > 0) {
      const int64_t lo = std::max<int64_t>(0, hi - FReserveScanner.BackwardSpan());
      const TScanResult result = FReserveScanner.WalkBackward(lo, hi, FEndPos, next_start, collect);
      if (result == TScanResult::Stopped) break;
      if (result != TScanResult::Completed) {
        if (result == TScanResult::ReadError) LogCallError("FindH264PrevSeveralNALUnits");
        return false;
      }
      hi = lo;
    }
    // Only the nearest unit can end beyond the windows walked.
    if (!FTempMapperList.empty() && !CompleteSize(FTempMapperList.front())) return false;
    H264MapList = FTempMapperList;
    return true;
  } catch (...) {
    LogCallError("FindH264PrevSeveralNALUnits");
    return false;
  }
}

void TH264MapperThread::ClearTempH264MapList() {
  std::lock_guard lock(FReserveLock);
  FTempMapperList.clear();
  // shrink_to_fit releases the memory of a large earlier result, not just its elements.
  FTempMapperList.shrink_to_fit();
}

bool TH264MapperThread::UpdateFramesList() {
  try {
    // Finished is read before the count, so when it is true the count covers the whole map.
    const bool finished = Finished();
    FFramesList.Update(FMapperList, FMapperList.Count(), finished);
    return true;
  } catch (...) {
    Log("Error in TH264MapperThread.GetFramesList call...");
    return false;
  }
}

bool TH264MapperThread::GetH264FramesList(std::vector<TH264FrameRecord>& H264FramesList) {
  try {
    std::lock_guard lock(FCriticalsection);
    if (!UpdateFramesList()) return false;
    H264FramesList = FFramesList.Frames();
    return true;
  } catch (...) {
    Log("Error in TH264MapperThread.GetFramesList call...");
    return false;
  }
}

bool TH264MapperThread::GetH264GOPsList(std::vector<TH264GOPRecord>& H264GOPsList) {
  try {
    std::lock_guard lock(FCriticalsection);
    // A failed frame pass leaves the frames as they were; the GOPs still follow them.
    if (!FFramesList.Ready()) UpdateFramesList();
    // The GOP pass follows whatever frames exist; they are ready only once the frame list is.
    FGOPsList.Update(FFramesList.Frames(), FFramesList.Ready());
    H264GOPsList = FGOPsList.GOPs();
    return true;
  } catch (...) {
    Log("Error in TH264MapperThread.GetGOPList call...");
    return false;
  }
}

bool TH264MapperThread::FramesListReady() const {
  // The lock makes this read wait for an update running on another thread.
  std::lock_guard lock(FCriticalsection);
  return FFramesList.Ready();
}

bool TH264MapperThread::GOPsListReady() const {
  std::lock_guard lock(FCriticalsection);
  return FGOPsList.Ready();
}

}  // namespace velarin
