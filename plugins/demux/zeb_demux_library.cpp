// The exported boundary of one demultiplexer library: seven C functions over
// the engine of the family this library is built for (ZEB_DEMUX_FAMILY).
// Nothing thrown ever crosses it.
#include "demux_engine.h"

#ifndef ZEB_DEMUX_FAMILY
#error "ZEB_DEMUX_FAMILY names the container family of the library"
#endif

// Exports each function under its plain C name whatever the build's default symbol visibility.
#define ZEB_DEMUX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Outside the 0 to 4 the engine returns, so a caller can tell an exception from a failure.
constexpr int32_t kException = -1;

zeb_demux::TDemuxEngine& Engine() {
  // Built on the first call; if its construction throws, Guarded catches it and the next call
  // tries again.
  static zeb_demux::TDemuxEngine engine(ZEB_DEMUX_FAMILY);
  return engine;
}

template <typename TCall>
int32_t Guarded(TCall Call) {
  try {
    // The engine's construction in Engine() also runs inside this try.
    return Call(Engine());
  } catch (...) {
    return kException;
  }
}

}  // namespace

ZEB_DEMUX_EXPORT int32_t LoadFile(const char* pFileName) {
  return Guarded([&](auto& engine) { return engine.LoadFile(pFileName); });
}

ZEB_DEMUX_EXPORT int32_t UnloadFile() {
  return Guarded([](auto& engine) { return engine.UnloadFile(); });
}

ZEB_DEMUX_EXPORT int32_t GetStreamsCount(int32_t* pCount) {
  return Guarded([&](auto& engine) { return engine.GetStreamsCount(pCount); });
}

ZEB_DEMUX_EXPORT int32_t GetStreamMediaType(int32_t nIndex, int32_t* pProgramID, int32_t* pStreamID,
                                            int32_t* pStreamMediaType) {
  return Guarded(
      [&](auto& engine) { return engine.GetStreamMediaType(nIndex, pProgramID, pStreamID, pStreamMediaType); });
}

ZEB_DEMUX_EXPORT int32_t DemuxStreamToFile(int32_t nIndex, const char* pFileName) {
  return Guarded([&](auto& engine) { return engine.DemuxStreamToFile(nIndex, pFileName); });
}

ZEB_DEMUX_EXPORT int32_t DemuxStreamCallBack(int32_t nIndex, TSendDataFunc pfnSendData, void* pSendCallbackOwner) {
  return Guarded([&](auto& engine) { return engine.DemuxStreamCallBack(nIndex, pfnSendData, pSendCallbackOwner); });
}

ZEB_DEMUX_EXPORT int32_t AbortDemux(int32_t nTimeOutMS) {
  return Guarded([&](auto& engine) { return engine.AbortDemux(nTimeOutMS); });
}
