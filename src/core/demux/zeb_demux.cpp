#include "demux/zeb_demux.h"

#include "io/library_exports.h"
#include "log.h"

namespace velarin {
namespace {

// The binding's own lines and its exception lines end in CR LF; the lines
// about an entry point (not bound, or its call failed) do not.
void LogLine(const std::string& Text) { Log(Text + "\r\n"); }

// Runs Call on a bound entry point: false with the binding's log lines when
// the entry point is missing, its call fails or throws.
template <typename TFunc, typename TCall>
bool CallExport(TFunc Func, const char* Operation, const char* Field, TCall Call) {
  const std::string where = std::string("Error in TZebDemux.") + Operation;
  try {
    if (Func == nullptr) {
      Log(where + " - " + Field + " not initialized.");
      return false;
    }
    if (Call(Func) == 0) return true;
    Log(where + " - " + Field + " call...");
    return false;
  } catch (...) {
    LogLine(where + " call...");
    return false;
  }
}

}  // namespace

TZebDemux::TZebDemux(std::string ZebDemuxLibraryName, std::string MCDemuxLibraryName)
    : FZebDemuxLibraryName(std::move(ZebDemuxLibraryName)), FMCDemuxLibraryName(std::move(MCDemuxLibraryName)) {}

TZebDemux::~TZebDemux() {
  try {
    if (!UnloadFile()) LogLine("Error in TZebDemux.Destroy - UnloadFile call...");
    if (!UnloadZebDemuxLibrary()) LogLine("Error in TZebDemux.Destroy - UnloadZebDemuxLibrary call...");
  } catch (...) {
    LogLine("Error in TZebDemux.Destroy call...");
  }
}

bool TZebDemux::LoadZebDemuxLibrary(const std::string& LibraryPath) {
  try {
    if (FHandle.IsLoaded()) {
      LogLine("Error in TZebDemux.LoadZebDemuxLibrary - library already loaded.");
      return false;
    }
    TErrorModeScope errorMode;
    const std::string folder = LibraryPath.empty() ? ProgramFolder() : LibraryPath;
    const std::string library = InFolder(folder, FZebDemuxLibraryName);
    if (!RegularFileExists(library)) return false;
    if (!FMCDemuxLibraryName.empty() && !RegularFileExists(InFolder(folder, FMCDemuxLibraryName))) return false;
    if (!FHandle.Load(library)) {
      LogLine("Error in TZebDemux.LoadZebDemuxLibrary - error calling LoadLib().");
      return false;
    }
    return BindLibraryExports(FHandle, Exports(), "TZebDemux.LoadZebDemuxLibrary");
  } catch (...) {
    LogLine("Error in TZebDemux.LoadZebDemuxLibrary call...");
    return false;
  }
}

// Looked up in this order; the first one missing refuses the library.
std::array<TLibraryExport, 7> TZebDemux::Exports() {
  return {{
      {"LoadFile", ExportSlot(FLoadFileFunc)},
      {"UnloadFile", ExportSlot(FUnloadFileFunc)},
      {"GetStreamsCount", ExportSlot(FGetStreamsCountFunc)},
      {"GetStreamMediaType", ExportSlot(FGetStreamMediaTypeFunc)},
      {"DemuxStreamToFile", ExportSlot(FDemuxStreamToFileFunc)},
      {"DemuxStreamCallBack", ExportSlot(FDemuxStreamCallBackFunc)},
      {"AbortDemux", ExportSlot(FAbortDemuxFunc)},
  }};
}

bool TZebDemux::UnloadZebDemuxLibrary() {
  try {
    ClearLibraryExports(Exports());
    FHandle.Release();
    return true;
  } catch (...) {
    LogLine("Error in TZebDemux.UnloadZebDemuxLibrary call...");
    return false;
  }
}

bool TZebDemux::LoadFile(const std::string& FileName) {
  try {
    if (FLoadFileFunc == nullptr) {
      Log("Error in TZebDemux.LoadFile - FLoadFileFunc not initialized.");
      return false;
    }
    // A library that does not take the file is no error: the next one is tried.
    return FLoadFileFunc(FileName.c_str()) == 0;
  } catch (...) {
    LogLine("Error in TZebDemux.LoadFile call...");
    return false;
  }
}

bool TZebDemux::UnloadFile() {
  if (!FHandle.IsLoaded() || FUnloadFileFunc == nullptr) return true;
  return CallExport(FUnloadFileFunc, "UnloadFile", "FUnloadFileFunc", [](auto Func) { return Func(); });
}

bool TZebDemux::GetStreamsCount(int32_t* pCount) {
  return CallExport(FGetStreamsCountFunc, "GetStreamsCount", "FGetStreamsCountFunc",
                    [&](auto Func) { return Func(pCount); });
}

bool TZebDemux::GetStreamMediaType(int32_t nIndex, int32_t* pProgramID, int32_t* pStreamID, int32_t* pStreamMediaType) {
  return CallExport(FGetStreamMediaTypeFunc, "GetStreamMediaType", "FGetStreamMediaTypeFunc",
                    [&](auto Func) { return Func(nIndex, pProgramID, pStreamID, pStreamMediaType); });
}

bool TZebDemux::DemuxStreamCallBack(int32_t nIndex, TSendDataFunc pfnSendData, void* pSendCallbackOwner) {
  return CallExport(FDemuxStreamCallBackFunc, "DemuxStreamCallBack", "FDemuxStreamCallBackFunc",
                    [&](auto Func) { return Func(nIndex, pfnSendData, pSendCallbackOwner); });
}

bool TZebDemux::AbortDemux(int32_t nTimeOutMS) {
  return CallExport(FAbortDemuxFunc, "AbortDemux", "FAbortDemuxFunc", [&](auto Func) { return Func(nTimeOutMS); });
}

}  // namespace velarin
