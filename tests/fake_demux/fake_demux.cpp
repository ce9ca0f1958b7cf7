// A demultiplexer library for the binding's tests. FAKE_NAME names it in the
// event log (the file $FAKE_DEMUX_EVENTS: one line per load, unload and call);
// FAKE_ACCEPTS says whether its LoadFile takes any file; FAKE_WITHOUT_ABORT
// leaves out the last export. The delivery is set by FakeSetDelivery: Count
// blocks of Size bytes, byte i of the stream being i * 7 mod 251. It lists two
// streams (H.264, AAC); FakeSetStreamsCount makes it count more, which it then
// cannot describe.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "demux/zeb_demux_exports.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int32_t> gBlockSize{1000};
std::atomic<int32_t> gBlockCount{3};
std::atomic<int32_t> gStreamsCount{2};
std::atomic<bool> gAbort{false};
std::atomic<bool> gRunning{false};

void Event(const char* What, long Value = -1) {
  const char* path = std::getenv("FAKE_DEMUX_EVENTS");
  if (path == nullptr) return;
  if (std::FILE* out = std::fopen(path, "a")) {
    if (Value >= 0)
      std::fprintf(out, "%s %s %ld\n", FAKE_NAME, What, Value);
    else
      std::fprintf(out, "%s %s\n", FAKE_NAME, What);
    std::fclose(out);
  }
}

__attribute__((constructor)) void Loaded() { Event("load"); }
__attribute__((destructor)) void Unloaded() { Event("unload"); }

}  // namespace

FAKE_EXPORT void FakeSetDelivery(int32_t Size, int32_t Count) {
  gBlockSize = Size;
  gBlockCount = Count;
}

FAKE_EXPORT void FakeSetStreamsCount(int32_t Count) { gStreamsCount = Count; }

FAKE_EXPORT int32_t LoadFile(const char*) {
  Event("LoadFile");
  return FAKE_ACCEPTS ? 0 : 1;
}

FAKE_EXPORT int32_t UnloadFile() { return 0; }

FAKE_EXPORT int32_t GetStreamsCount(int32_t* pCount) {
  *pCount = gStreamsCount;
  return 0;
}

FAKE_EXPORT int32_t GetStreamMediaType(int32_t nIndex, int32_t* pProgramID, int32_t* pStreamID,
                                       int32_t* pStreamMediaType) {
  if (nIndex < 0 || nIndex > 1) return 1;
  *pProgramID = 1;
  *pStreamID = 0x100 + nIndex;
  *pStreamMediaType = nIndex == 0 ? 10 : 140;
  return 0;
}

FAKE_EXPORT int32_t DemuxStreamToFile(int32_t, const char*) { return 1; }

FAKE_EXPORT int32_t DemuxStreamCallBack(int32_t nIndex, TSendDataFunc pfnSendData, void* pSendCallbackOwner) {
  Event("DemuxStreamCallBack", nIndex);
  gAbort = false;
  gRunning = true;
  std::vector<uint8_t> block(static_cast<size_t>(gBlockSize.load()));
  long position = 0;
  int32_t result = 0;
  for (int32_t b = 0; b < gBlockCount.load(); ++b) {
    if (gAbort) {
      result = 1;
      break;
    }
    for (uint8_t& byte : block) byte = static_cast<uint8_t>(position++ * 7 % 251);
    if (pfnSendData(pSendCallbackOwner, block.data(), static_cast<int32_t>(block.size())) != 0) {
      result = 1;
      break;
    }
    Event("sent", b);
  }
  gRunning = false;
  Event("delivered", position);
  return result;
}

#if !FAKE_WITHOUT_ABORT
FAKE_EXPORT int32_t AbortDemux(int32_t nTimeOutMS) {
  Event("AbortDemux", nTimeOutMS);
  gAbort = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeOutMS);
  while (gRunning && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return gRunning ? 1 : 0;
}
#endif
