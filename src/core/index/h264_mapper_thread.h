// TH264MapperThread indexes the open stream file in the background: its thread
// walks the file in 20 MiB windows and appends one TH264Map per NAL unit to the
// map, in file order, while the GUI already browses the file. The GUI asks it for
// the next or previous unit from an offset, optionally of one type, and for the
// SPS and PPS before an offset: from the map where the indexer has been, or by
// scanning the file directly with a second stream and window of its own, so
// navigation never waits for the indexer.
//
// Threads: the indexer thread only appends to the map and moves the progress
// values (LastMappedOffset, Finished), which are atomics written after the
// records they cover; the map is read without copying and without a lock (see
// TH264MapStore). Everything else - queries, direct scans, the frame and GOP
// lists - belongs to the GUI thread; a lock still guards the lists and another
// the direct-scan window, so a stray call from another thread stays safe.
//
// The frame and GOP lists have no timer of their own: whoever shows them (the
// graph window, the CLI) calls GetH264FramesList / GetH264GOPsList again, about
// once a second, until FramesListReady / GOPsListReady; each call extends the
// lists from where the previous one stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "index/frame_list.h"
#include "index/h264_map.h"
#include "index/h264_map_store.h"
#include "index/window_scanner.h"
#include "io/read_only_file.h"

namespace velarin {

class TH264MapperThread {
 public:
  // Created suspended; SetH264MapperFile starts the thread.
  TH264MapperThread();
  // WindowSize replaces the 20 MiB read window of both the indexer and the
  // direct scans (tests use a few dozen bytes to put every edge case on a
  // window edge).
  explicit TH264MapperThread(int32_t WindowSize);
  // Asks the scan to stop, joins the thread, frees everything.
  ~TH264MapperThread();
  TH264MapperThread(const TH264MapperThread&) = delete;
  TH264MapperThread& operator=(const TH264MapperThread&) = delete;

  // Opens the indexer's stream and the direct scans' stream on FileName and
  // starts indexing [StartPosition, EndPosition) - to the end of the file when
  // EndPosition is not above StartPosition. False when the file cannot be
  // opened or an indexer was already started.
  bool SetH264MapperFile(const std::string& FileName, int64_t StartPosition, int64_t EndPosition);

  // The whole range has been indexed; the map is complete.
  bool Finished() const { return FFinished.load(std::memory_order_acquire); }
  // The scan thread is still at work (false before the start and once it ended,
  // finished or not), so a waiter can tell a stopped scan from a slow one.
  bool Running() const { return FRunning.load(std::memory_order_acquire); }
  // Offset of the last unit in the map (0 while it is empty).
  int64_t LastMappedOffset() const { return FLastOffset.load(std::memory_order_acquire); }
  // Units in the map so far, and a copy of one of them.
  int64_t MapCount() const { return FMapperList.Count(); }
  bool MapRecord(int64_t Index, TH264Map& H264Map) const;
  // The header byte of record Index (nal_ref_idc and type), 0 when there is none.
  uint8_t MapHeaderByte(int64_t Index) const;
  // Size of the file when it was opened.
  int64_t FileSize() const { return FFileSize; }
  // The file being indexed (empty before SetH264MapperFile).
  const std::string& FileName() const { return FFileName; }
  // Where the file ended while it was indexed, when it had shrunk below the
  // range to index; -1 otherwise. Set before the scan stops running, so a
  // waiter that sees Running() false may read it.
  int64_t ShrunkTo() const { return FShrunkTo.load(std::memory_order_acquire); }

  // Map queries. NALUnitType -1 means any type; every query first empties its
  // result record(s). They answer from the map only where it is known to be
  // complete: below LastMappedOffset, or anywhere once Finished.
  bool GetH264NextMapRecord(int64_t Offset, TH264Map& H264Map, bool IncludeStart, int32_t NALUnitType);
  bool GetH264PrevMapRecord(int64_t Offset, TH264Map& H264Map, bool IncludeEnd, int32_t NALUnitType);
  bool GetH264PrevSPSAndPPSMapRecord(int64_t Offset, TH264Map& H264SPSMap, TH264Map& H264PPSMap);

  // Direct scans of the file (GUI thread), independent of the indexer.
  bool FindH264NextNALUnit(int64_t Offset, TH264Map& H264Map, bool IncludeStart, int32_t NALUnitType);
  // One window (20 MiB) below Offset.
  bool FindH264PrevNALUnit(int64_t Offset, TH264Map& H264Map, bool IncludeEnd, int32_t NALUnitType);
  bool FindH264PrevSPSAndPPS(int64_t Offset, TH264Map& H264SPSMap, TH264Map& H264PPSMap);
  // Up to NumberOfElements units of any type below Offset, nearest first, window
  // by window; true also when the start of the file came first.
  bool FindH264PrevSeveralNALUnits(int64_t Offset, std::vector<TH264Map>& H264MapList, int32_t NumberOfElements,
                                   bool IncludeEnd);
  void ClearTempH264MapList();

  // Bring the list up to date with the map and copy it out (GUI thread).
  bool GetH264FramesList(std::vector<TH264FrameRecord>& H264FramesList);
  bool GetH264GOPsList(std::vector<TH264GOPRecord>& H264GOPsList);
  bool FramesListReady() const;
  bool GOPsListReady() const;

 private:
  class TMapAppender;
  void Execute();
  // Extends the frame list; logs and answers false on failure. Caller holds FCriticalsection.
  bool UpdateFramesList();
  // Measures a unit found by a backward scan whose end lay beyond its window.
  bool CompleteSize(TH264Map& Unit);
  // True when the direct-scan stream is open; logs Operation's line otherwise.
  bool ReserveStreamOpen(const char* Operation) const;

  std::atomic<bool> FExitEvent{false};  // the stop request
  std::string FFileName;
  TH264MapStore FMapperList;
  std::vector<TH264Map> FTempMapperList;  // result of the multi-unit backward scan
  mutable std::mutex FCriticalsection;    // the frame and GOP lists
  TFrameListBuilder FFramesList;
  TGOPListBuilder FGOPsList;
  int64_t FStartPos = 0;  // set before the thread starts, then constant
  int64_t FEndPos = 0;
  int64_t FFileSize = 0;
  std::atomic<int64_t> FLastOffset{0};
  std::atomic<int64_t> FShrunkTo{-1};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FRunning{false};
  TReadOnlyFile FFileStream;       // indexer thread only
  TReadOnlyFile FReserveFS;        // direct scans only
  TWindowScanner FScanner;         // the indexer's windows, read on two threads
  TWindowScanner FReserveScanner;  // the direct scans' window (FReserveBuffer)
  std::mutex FReserveLock;         // the direct scans' window and FTempMapperList
  std::thread FThread;
};

}  // namespace velarin
