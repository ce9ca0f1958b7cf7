// TZebDemuxEx: offers a file to the demultiplexer libraries in their fixed
// order, keeps the first that accepts it, and runs that library's blocking
// delivery of one stream on a worker thread. The bytes reach the reader
// through a 10 MiB buffer; when it is full the worker waits, so the library
// never runs more than 10 MiB ahead of the reader. Each side waits for the
// other in steps of at most 10 ms and is woken as soon as there is news.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "demux/zeb_demux.h"
#include "tools/buffer.h"

namespace velarin {

struct TDemuxLibraryName {
  std::string Library;
  std::string Companion;  // "" when the library has none
};

// The libraries in the order they are offered a file: the seven of the
// container families, then Matroska.
const std::vector<TDemuxLibraryName>& DemuxLibraryNames();

constexpr int64_t kDemuxBufferSize = 10485760;

class TZebDemuxEx {
 public:
  // Starts the worker; LibraryFolder "" means the program's folder. Answers
  // null (with the log line) when the worker cannot be made.
  static std::unique_ptr<TZebDemuxEx> Create(std::string LibraryFolder = "",
                                             std::vector<TDemuxLibraryName> Libraries = DemuxLibraryNames());
  ~TZebDemuxEx();
  TZebDemuxEx(const TZebDemuxEx&) = delete;
  TZebDemuxEx& operator=(const TZebDemuxEx&) = delete;

  // Offers FileName to each library in turn; true when one accepted it.
  bool LoadFile(const std::string& FileName);
  bool GetStreamsCount(int32_t* pCount);
  bool GetStreamMediaType(int32_t nIndex, int32_t* pProgramID, int32_t* pStreamID, int32_t* pStreamMediaType);
  bool StartDemultiplexingStream(int32_t nIndex);
  bool StopDemultiplexing();
  // Copies up to Size buffered bytes into Data, waiting for some; 0 once the
  // delivery has ended and everything was read.
  int64_t ReadData(uint8_t* Data, int64_t Size);
  // The same without a copy: Spare, an empty buffer of the queue's size,
  // becomes the queue and the buffered bytes are Spare's from its head on.
  // A delivery of a whole stream then copies its bytes once fewer.
  int64_t TakeData(std::unique_ptr<TBuffer>& Spare);

  // The library that accepted the file, or null.
  TZebDemux* ZebDemux() const { return FZebDemux.get(); }
  // After the end of a delivery: whether the library said it delivered the
  // whole stream (false for a damaged container, a failed or stopped delivery).
  bool DeliveryComplete() const { return FDeliveryComplete.load(); }

 private:
  TZebDemuxEx(std::string LibraryFolder, std::vector<TDemuxLibraryName> Libraries);
  void Execute();
  static int32_t SendDataFunc(void* pOwner, const uint8_t* pData, int32_t nSize);
  // Waits, holding Lock on FCriticalSection, until bytes are buffered (true)
  // or the delivery has ended with none left (false).
  bool WaitForData(std::unique_lock<std::mutex>& Lock);
  // The worker's last step of a delivery: the end flag and idle, in one step
  // under the buffer's lock, so a reader that saw the end sees the worker idle.
  void EndDelivery();
  // FCommand -1, seen at once by a worker waiting for room; false (and
  // nothing changed) when no delivery runs or waits to start.
  bool RequestStop();
  bool WaitForExit(int Milliseconds);

  // FExitEvent: an auto-reset event.
  std::mutex FExitLock;
  std::condition_variable FExitSignal;
  bool FExitEvent = false;
  std::mutex FCriticalSection;  // guards FBuffer
  // Signalled when bytes are added or taken, at the end and at a stop, so a
  // side waiting (10 ms at most) for the other goes on at once.
  std::condition_variable FBufferChanged;
  std::unique_ptr<TZebDemux> FZebDemux;
  std::unique_ptr<TBuffer> FBuffer;
  std::atomic<int32_t> FDemuxStreamIndex{0};
  std::atomic<int32_t> FCommand{0};  // 0 idle, 1 deliver, -1 stop requested
  std::atomic<bool> FEndOfStream{false};
  std::atomic<bool> FDeliveryComplete{false};
  std::string FLibraryFolder;
  std::vector<TDemuxLibraryName> FLibraries;
  std::thread FThread;
};

}  // namespace velarin
