/*
 * Keeps one loaded file's listing under FLock and runs at most one delivery at a time. Deliver
 * sets FRunning under the lock, then reads with its own reader without holding the lock, and on
 * leaving clears FRunning and wakes AbortDemux. AbortDemux raises FAbort, which the reader's
 * interrupt callback and the delivery loop poll, then waits on FIdle.
 */
#include "demux_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "container_extent.h"
#include "container_reader.h"
#include "stream_delivery.h"

namespace zeb_demux {
namespace {
constexpr int32_t kOk = 0;
constexpr int32_t kFailed = 1;
}  // namespace

TDemuxEngine::TDemuxEngine(const char* FamilyName) : FFamily(FindContainerFamily(FamilyName)) {
  // Damaged containers make libavformat talk; the libraries answer with result codes instead.
  av_log_set_level(AV_LOG_FATAL);
}

// Gives a running delivery up to five seconds to stop.
TDemuxEngine::~TDemuxEngine() { AbortDemux(5000); }

int32_t TDemuxEngine::LoadFile(const char* FileName) {
  if (FFamily == nullptr || FileName == nullptr) return kFailed;
  UnloadFile();
  // The listing is never aborted, so the reader gets a flag that stays false; the file is opened
  // without holding FLock.
  const std::atomic<bool> never{false};
  TContainerReader reader(never);
  if (!reader.Open(FileName, *FFamily)) return kFailed;
  std::lock_guard lock(FLock);
  FFileName = FileName;
  FStreams = reader.Streams();
  return kOk;
}

int32_t TDemuxEngine::UnloadFile() {
  if (AbortDemux(5000) != kOk) return kFailed;
  std::lock_guard lock(FLock);
  FFileName.clear();
  FStreams.clear();
  return kOk;
}

int32_t TDemuxEngine::GetStreamsCount(int32_t* Count) {
  std::lock_guard lock(FLock);
  if (Count == nullptr || FFileName.empty()) return kFailed;
  *Count = static_cast<int32_t>(FStreams.size());
  return kOk;
}

int32_t TDemuxEngine::GetStreamMediaType(int32_t Index, int32_t* ProgramID, int32_t* StreamID, int32_t* MediaType) {
  std::lock_guard lock(FLock);
  if (Index < 0 || static_cast<size_t>(Index) >= FStreams.size() || ProgramID == nullptr || StreamID == nullptr ||
      MediaType == nullptr)
    return kFailed;
  const TStreamEntry& entry = FStreams[static_cast<size_t>(Index)];
  *ProgramID = entry.ProgramID;
  *StreamID = entry.StreamID;
  *MediaType = entry.MediaType;
  return kOk;
}

int32_t TDemuxEngine::DemuxStreamToFile(int32_t Index, const char* FileName) {
  {
    std::lock_guard lock(FLock);
    // The index is checked before the output is created, so a bad index leaves no empty file;
    // Deliver checks it again under the lock.
    if (FileName == nullptr || Index < 0 || static_cast<size_t>(Index) >= FStreams.size()) return kFailed;
  }
  std::FILE* out = std::fopen(FileName, "wb");
  if (out == nullptr) return kFailed;
  int32_t result = Deliver(
      Index, [out](const uint8_t* Data, int32_t Size) { return std::fwrite(Data, 1, Size, out) == size_t(Size); });
  // A failed close, where buffered data could not be written, also counts as a failed delivery.
  if (std::fclose(out) != 0) result = kFailed;
  // A stream that did not arrive whole leaves no file behind.
  if (result != kOk) std::remove(FileName);
  return result;
}

int32_t TDemuxEngine::DemuxStreamCallBack(int32_t Index, TSendDataFunc SendData, void* Owner) {
  if (SendData == nullptr) return kFailed;
  return Deliver(Index, [SendData, Owner](const uint8_t* Data, int32_t Size) {
    // Empty blocks never reach the receiver; any nonzero return from SendData stops the delivery
    // as SinkFailed.
    return Size <= 0 || SendData(Owner, Data, Size) == 0;
  });
}

int32_t TDemuxEngine::AbortDemux(int32_t TimeOutMS) {
  std::unique_lock lock(FLock);
  if (!FRunning) return kOk;
  FAbort = true;
  // A negative timeout counts as 0, so the predicate is checked once without waiting.
  const bool idle =
      FIdle.wait_for(lock, std::chrono::milliseconds(std::max(TimeOutMS, 0)), [this] { return !FRunning; });
  return idle ? kOk : kFailed;
}

int32_t TDemuxEngine::Deliver(int32_t Index, const std::function<bool(const uint8_t*, int32_t)>& Sink) {
  std::string fileName;
  TStreamEntry expected;
  {
    std::lock_guard lock(FLock);
    if (FRunning || FFileName.empty() || Index < 0 || static_cast<size_t>(Index) >= FStreams.size()) return kFailed;
    FRunning = true;
    FAbort = false;
    fileName = FFileName;
    // Copies taken under the lock, so LoadFile or UnloadFile may change the listing while the file
    // is read.
    expected = FStreams[static_cast<size_t>(Index)];
  }
  TDeliveryResult result = TDeliveryResult::NoSuchStream;
  try {
    TContainerReader reader(FAbort);
    // The stream must still be the one listed (the file may have changed).
    const auto listed = [&] {
      const auto& streams = reader.Streams();
      return static_cast<size_t>(Index) < streams.size() &&
             streams[static_cast<size_t>(Index)].CodecId == expected.CodecId &&
             streams[static_cast<size_t>(Index)].StreamID == expected.StreamID;
    };
    // Most headers declare every stream (MP4, a TS's program map...): the
    // costly probing of the listing is repeated only where they do not.
    if ((reader.Open(fileName, *FFamily, false) && listed()) || (reader.Open(fileName, *FFamily) && listed()))
      result = DeliverStream(reader, Index, Sink, FAbort);
    // libavformat ends a cut file where its bytes end, as if that were the stream's end.
    if (result == TDeliveryResult::Complete && CutShort(fileName, reader.Context()->iformat->name))
      result = TDeliveryResult::ReadError;
  } catch (...) {
    // Any exception from the sink or from allocation ends here, so FRunning is still cleared
    // below.
    result = TDeliveryResult::ReadError;
  }
  std::lock_guard lock(FLock);
  // Cleared under the lock and announced on FIdle, so a waiting AbortDemux wakes.
  FRunning = false;
  FIdle.notify_all();
  return static_cast<int32_t>(result);
}

}  // namespace zeb_demux
