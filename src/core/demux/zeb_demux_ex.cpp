#include "demux/zeb_demux_ex.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "log.h"

namespace velarin {
namespace {

void Sleep(int Milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds)); }

}  // namespace

const std::vector<TDemuxLibraryName>& DemuxLibraryNames() {
  static const std::vector<TDemuxLibraryName> names = {
      {"zeb_demux_mp4.so", "mc_demux_mp4.so"},
      {"zeb_demux_prores.so", ""},
      {"zeb_demux_mxf.so", "mc_demux_mxf.so"},
      {"zeb_demux_wav.so", ""},
      {"zeb_demux_avi.so", ""},
      {"zeb_demux_asf.so", "mc_demux_asf.so"},
      {"zeb_demux_mp2.so", "mc_demux_mp2.so"},
      {"zeb_demux_mkv.so", ""},
  };
  return names;
}

TZebDemuxEx::TZebDemuxEx(std::string LibraryFolder, std::vector<TDemuxLibraryName> Libraries)
    : FLibraryFolder(std::move(LibraryFolder)), FLibraries(std::move(Libraries)) {
  FBuffer = std::make_unique<TBuffer>(kDemuxBufferSize, 0);
  if (FBuffer->Size() != kDemuxBufferSize)
    throw std::runtime_error("tsv: Error in TZebDemuxEx.Create - cannot create buffer.");
  FThread = std::thread(&TZebDemuxEx::Execute, this);
}

std::unique_ptr<TZebDemuxEx> TZebDemuxEx::Create(std::string LibraryFolder, std::vector<TDemuxLibraryName> Libraries) {
  try {
    return std::unique_ptr<TZebDemuxEx>(new TZebDemuxEx(std::move(LibraryFolder), std::move(Libraries)));
  } catch (...) {
    // Whatever part could not be made, the log says only that creation failed.
    Log("tsv: Error in TZebDemuxEx.Create call...");
  }
  return nullptr;
}

TZebDemuxEx::~TZebDemuxEx() {
  try {
    if (FThread.joinable()) {
      {
        std::lock_guard lock(FExitLock);
        FExitEvent = true;
      }
      FExitSignal.notify_all();
      if (FCommand.load() == 1) {
        // A worker waiting for buffer room would never see the abort: the
        // stop request makes it drop the block and return to the library.
        if (RequestStop() && FZebDemux) FZebDemux->AbortDemux(1000);
      }
      FThread.join();
    }
    FZebDemux.reset();
    FBuffer.reset();
  } catch (...) {
    Log("tsv: Error in TZebDemuxEx.Destroy call...");
  }
}

bool TZebDemuxEx::WaitForExit(int Milliseconds) {
  std::unique_lock lock(FExitLock);
  const bool set = FExitSignal.wait_for(lock, std::chrono::milliseconds(Milliseconds), [this] { return FExitEvent; });
  FExitEvent = false;
  return set;
}

void TZebDemuxEx::Execute() {
  try {
    while (!WaitForExit(1)) {
      const int32_t command = FCommand.load();
      if (command == 1) {
        const bool complete = FZebDemux && FZebDemux->DemuxStreamCallBack(FDemuxStreamIndex, &SendDataFunc, this);
        FDeliveryComplete = complete && FCommand.load() == 1;
        EndDelivery();
      } else if (command == -1) {
        // Stopped before the delivery began: nothing runs that could clear the request.
        FDeliveryComplete = false;
        EndDelivery();
      }
    }
  } catch (...) {
    Log("tsv: Error in TZebDemuxEx.Execute call...");
    // Nobody may go on waiting for a worker that has ended.
    FEndOfStream = true;
    FCommand = 0;
  }
}

void TZebDemuxEx::EndDelivery() {
  {
    std::lock_guard lock(FCriticalSection);
    FEndOfStream = true;
    FCommand = 0;
  }
  FBufferChanged.notify_all();
}

bool TZebDemuxEx::RequestStop() {
  {
    std::lock_guard lock(FCriticalSection);
    if (FCommand.load() == 0) return false;
    FCommand = -1;
  }
  FBufferChanged.notify_all();
  return true;
}

int32_t TZebDemuxEx::SendDataFunc(void* pOwner, const uint8_t* pData, int32_t nSize) {
  try {
    auto* self = static_cast<TZebDemuxEx*>(pOwner);
    std::unique_lock lock(self->FCriticalSection);
    // A block larger than the whole buffer is passed on in pieces that fit.
    int64_t sent = 0;
    while (sent < nSize && self->FCommand.load() >= 0) {
      const int64_t piece = std::min<int64_t>(nSize - sent, self->FBuffer->Size());
      if (self->FBuffer->GetLeft() >= piece) {
        self->FBuffer->AddData(pData + sent, piece);
        sent += piece;
        self->FBufferChanged.notify_all();
      } else {
        // No room: wait (10 ms at most) for the reader to take some.
        self->FBufferChanged.wait_for(lock, std::chrono::milliseconds(10));
      }
    }
    return 0;
  } catch (...) {
    Log("tsv: Error in SendDataFunc call...");
    return -1;
  }
}

bool TZebDemuxEx::LoadFile(const std::string& FileName) {
  try {
    FZebDemux.reset();
    for (const TDemuxLibraryName& name : FLibraries) {
      auto demux = std::make_unique<TZebDemux>(name.Library, name.Companion);
      if (demux->LoadZebDemuxLibrary(FLibraryFolder) && demux->LoadFile(FileName)) {
        FZebDemux = std::move(demux);
        return true;
      }
      // demux goes here, releasing its library before the next one loads.
    }
    return false;
  } catch (...) {
    Log("tsv: Error in TZebDemuxEx.LoadFile call...");
    return false;
  }
}

bool TZebDemuxEx::GetStreamsCount(int32_t* pCount) { return FZebDemux && FZebDemux->GetStreamsCount(pCount); }

bool TZebDemuxEx::GetStreamMediaType(int32_t nIndex, int32_t* pProgramID, int32_t* pStreamID,
                                     int32_t* pStreamMediaType) {
  return FZebDemux && FZebDemux->GetStreamMediaType(nIndex, pProgramID, pStreamID, pStreamMediaType);
}

bool TZebDemuxEx::StartDemultiplexingStream(int32_t nIndex) {
  try {
    {
      std::lock_guard lock(FCriticalSection);
      FBuffer->Empty();
    }
    FDemuxStreamIndex = nIndex;
    FEndOfStream = false;
    FDeliveryComplete = false;
    FCommand = 1;
    return true;
  } catch (...) {
    Log("tsv: Error in TZebDemuxEx.StartDemultiplexingStream call...");
    return false;
  }
}

bool TZebDemuxEx::StopDemultiplexing() {
  try {
    // A delivery that ended meanwhile needs no abort.
    if (!RequestStop()) return true;
    const bool aborted = FZebDemux && FZebDemux->AbortDemux(1000);
    while (FCommand.load() != 0) {
      Sleep(100);
      // The worker may have read the start command just before the stop and
      // entered the library only after the abort: ask again while it runs.
      if (FCommand.load() != 0 && FZebDemux) FZebDemux->AbortDemux(0);
    }
    FCommand = 0;
    return aborted;
  } catch (...) {
    Log("tsv: Error in TZebDemuxEx.StopDemultiplexing call...");
    return false;
  }
}

bool TZebDemuxEx::WaitForData(std::unique_lock<std::mutex>& Lock) {
  for (;;) {
    if (FBuffer->GetLen() > 0) return true;
    // The end is set only after the last block was appended, under this lock.
    if (FEndOfStream.load()) return false;
    // Nothing yet: wait (10 ms at most) for the worker to deliver.
    FBufferChanged.wait_for(Lock, std::chrono::milliseconds(10));
  }
}

int64_t TZebDemuxEx::ReadData(uint8_t* Data, int64_t Size) {
  try {
    if (Data == nullptr || Size <= 0) return 0;
    std::unique_lock lock(FCriticalSection);
    if (!WaitForData(lock)) return 0;
    const int64_t count = std::min(FBuffer->GetLen(), Size);
    std::memcpy(Data, FBuffer->GetHead(), static_cast<size_t>(count));
    FBuffer->SetFirst(FBuffer->First() + count);
    FBuffer->Compact();
    FBufferChanged.notify_all();
    return count;
  } catch (...) {
    Log("tsv: Error in TZebDemuxEx.ReadData call...");
    return 0;
  }
}

int64_t TZebDemuxEx::TakeData(std::unique_ptr<TBuffer>& Spare) {
  try {
    if (!Spare || Spare->Size() != FBuffer->Size()) return 0;
    std::unique_lock lock(FCriticalSection);
    if (!WaitForData(lock)) return 0;
    Spare->Empty();
    FBuffer.swap(Spare);
    FBufferChanged.notify_all();
    return Spare->GetLen();
  } catch (...) {
    Log("tsv: Error in TZebDemuxEx.TakeData call...");
    return 0;
  }
}

}  // namespace velarin
