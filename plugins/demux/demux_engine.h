// The engine behind the demultiplexer libraries: the seven operations of
// their interface for one container family. LoadFile keeps the stream table
// and the file name; each delivery opens the container afresh, so deliveries
// may follow each other and the listing never shares a read position with
// one. Nothing of libavformat shows here.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "demux/zeb_demux_exports.h"

namespace zeb_demux {

struct TContainerFamily;
struct TStreamEntry;

class TDemuxEngine {
 public:
  // FamilyName: "mp4", "prores", "mxf", "wav", "avi", "asf", "mp2" or "mkv".
  explicit TDemuxEngine(const char* FamilyName);
  ~TDemuxEngine();
  TDemuxEngine(const TDemuxEngine&) = delete;
  TDemuxEngine& operator=(const TDemuxEngine&) = delete;

  int32_t LoadFile(const char* FileName);
  int32_t UnloadFile();
  int32_t GetStreamsCount(int32_t* Count);
  int32_t GetStreamMediaType(int32_t Index, int32_t* ProgramID, int32_t* StreamID, int32_t* MediaType);
  int32_t DemuxStreamToFile(int32_t Index, const char* FileName);
  int32_t DemuxStreamCallBack(int32_t Index, TSendDataFunc SendData, void* Owner);
  // Asks a running delivery to stop; 0 once none runs, 1 when it still runs after TimeOutMS.
  int32_t AbortDemux(int32_t TimeOutMS);

 private:
  int32_t Deliver(int32_t Index, const std::function<bool(const uint8_t*, int32_t)>& Sink);

  const TContainerFamily* FFamily;
  std::mutex FLock;  // guards the fields below
  std::condition_variable FIdle;
  std::string FFileName;
  std::vector<TStreamEntry> FStreams;  // complete in the engine's own unit
  bool FRunning = false;
  std::atomic<bool> FAbort{false};
};

}  // namespace zeb_demux
