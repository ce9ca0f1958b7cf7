// TZebDemux: the binding of one demultiplexer library. It loads the library
// (and checks that its companion file lies beside it), binds its seven
// exports and forwards each call, logging what fails.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "demux/zeb_demux_exports.h"
#include "io/dynamic_library.h"
#include "io/library_exports.h"

namespace velarin {

class TZebDemux {
 public:
  // Stores the names; loads nothing. MCDemuxLibraryName may be empty.
  TZebDemux(std::string ZebDemuxLibraryName, std::string MCDemuxLibraryName);
  // UnloadFile, then UnloadZebDemuxLibrary.
  ~TZebDemux();
  TZebDemux(const TZebDemux&) = delete;
  TZebDemux& operator=(const TZebDemux&) = delete;

  // Loads the library from the folder LibraryPath ("" for the program's
  // folder) when its companion lies there too, and binds all seven exports.
  bool LoadZebDemuxLibrary(const std::string& LibraryPath);
  bool UnloadZebDemuxLibrary();

  bool LoadFile(const std::string& FileName);
  bool UnloadFile();
  bool GetStreamsCount(int32_t* pCount);
  bool GetStreamMediaType(int32_t nIndex, int32_t* pProgramID, int32_t* pStreamID, int32_t* pStreamMediaType);
  bool DemuxStreamCallBack(int32_t nIndex, TSendDataFunc pfnSendData, void* pSendCallbackOwner);
  bool AbortDemux(int32_t nTimeOutMS);

  const std::string& ZebDemuxLibraryName() const { return FZebDemuxLibraryName; }

 private:
  std::array<TLibraryExport, 7> Exports();

  TDynamicLibrary FHandle;
  TLoadFileFunc FLoadFileFunc = nullptr;
  TUnloadFileFunc FUnloadFileFunc = nullptr;
  TGetStreamsCountFunc FGetStreamsCountFunc = nullptr;
  TGetStreamMediaTypeFunc FGetStreamMediaTypeFunc = nullptr;
  TDemuxStreamToFileFunc FDemuxStreamToFileFunc = nullptr;  // bound, never called by the viewer
  TDemuxStreamCallBackFunc FDemuxStreamCallBackFunc = nullptr;
  TAbortDemuxFunc FAbortDemuxFunc = nullptr;
  std::string FZebDemuxLibraryName;
  std::string FMCDemuxLibraryName;
};

}  // namespace velarin
