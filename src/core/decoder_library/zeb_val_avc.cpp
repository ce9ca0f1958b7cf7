#include "decoder_library/zeb_val_avc.h"

#include <mutex>

#include "io/library_exports.h"
#include "log.h"

namespace velarin {
namespace {

// Calls Entry with Arguments, or logs why it cannot; -1 when nothing was called.
template <typename TEntry, typename... TArgs>
int32_t CallEntry(TEntry Entry, const char* Operation, TArgs... Arguments) {
  if (Entry == nullptr) {
    Log(std::string("Error in Tzeb_val_avc_class.") + Operation + " - function not initialized.");
    return -1;
  }
  try {
    return Entry(Arguments...);
  } catch (...) {
    Log(std::string("Error in Tzeb_val_avc_class.") + Operation + " call...");
    return -1;
  }
}

// The binding whose sink receives the library's pictures, and the lock that
// keeps it alive while a picture is handed over.
std::mutex gReceiverLock;
Tzeb_val_avc_class* gReceiver = nullptr;

}  // namespace

// The exports in the order they are looked up; all of them are required.
std::array<TLibraryExport, 16> Tzeb_val_avc_class::Exports() {
  return {{
      {"InitializeValidator", ExportSlot(FInitializeValidatorFunction)},
      {"ResetValidator", ExportSlot(FResetValidatorFunction)},
      {"UninitializeValidator", ExportSlot(FUninitializeValidatorFunction)},
      {"AddData", ExportSlot(FAddDataFunction)},
      {"GetInitialParameters", ExportSlot(FGetInitialParametersFunction)},
      {"GetDecodedFramesCount", ExportSlot(FGetDecodedFramesCountFunction)},
      {"GetCorruptedFramesCount", ExportSlot(FGetCorruptedFramesCountFunction)},
      {"GetCorruptedFramesReport", ExportSlot(FGetCorruptedFramesReportFunction)},
      {"GetValidationParameterState", ExportSlot(FGetValidationParameterStateFunction)},
      {"SetValidationParameterState", ExportSlot(FSetValidationParameterStateFunction)},
      {"InitializePreview", ExportSlot(FInitializePreviewFunction)},
      {"UninitializePreview", ExportSlot(FUninitializePreviewFunction)},
      {"ResetPreview", ExportSlot(FResetPreviewFunction)},
      {"AddPreviewData", ExportSlot(FAddPreviewDataFunction)},
      {"GetPreviewSnapshot", ExportSlot(FGetPreviewSnapshotFunction)},
      {"SetCallbackFunction", ExportSlot(FSetCallbackFunction)},
  }};
}

std::array<TLibraryExport, 1> Tzeb_val_avc_class::OptionalExports() {
  return {{{"SetMotionVectorCallback", ExportSlot(FSetMotionVectorCallbackFunction), false}}};
}

Tzeb_val_avc_class::~Tzeb_val_avc_class() {
  {
    std::lock_guard lock(gReceiverLock);
    if (gReceiver == this) gReceiver = nullptr;
  }
  try {
    if (UninitializeLib() != 0) Log("tsv: Error in Tzeb_val_avc_class.Destroy - cannot uninitialize the library.");
  } catch (...) {
    Log("tsv: Error in Tzeb_val_avc_class.Destroy call...");
  }
}

int32_t Tzeb_val_avc_class::InitializeLib(const std::string& ModulePath) {
  try {
    FValidationLibPath = InFolder(ModulePath, "");
    const std::string library = FValidationLibPath + LibraryFileName("zeb_val_avc");
    if (!RegularFileExists(library) || !RegularFileExists(FValidationLibPath + LibraryFileName("mc_bc_dec_avc"))) {
      Log("tsv: Error in Tzeb_val_avc_class.InitializeLib - Validation modules not found.");
      return -1;
    }
    FValidationLibName = library;
    if (!FValidationLib.Load(library, TDynamicLibrary::kKeepLoaded)) {
      Log("tsv: Error in Tzeb_val_avc_class.InitializeLib - Validation module cannot be loaded.");
      FValidationLibName.clear();
      return -1;
    }
    return BindExports();
  } catch (...) {
    Log("tsv: Error in Tzeb_val_avc_class.InitializeLib call...");
    return -1;
  }
}

int32_t Tzeb_val_avc_class::BindExports() {
  if (BindLibraryExports(FValidationLib, Exports(), "Tzeb_val_avc_class.InitializeLib") &&
      BindLibraryExports(FValidationLib, OptionalExports(), "Tzeb_val_avc_class.InitializeLib"))
    return 0;
  UninitializeLib();
  return -1;
}

int32_t Tzeb_val_avc_class::UninitializeLib() {
  try {
    ClearLibraryExports(Exports());
    ClearLibraryExports(OptionalExports());
    FValidationLib.Release();
    FValidationLibName.clear();
    return 0;
  } catch (...) {
    Log("tsv: Error in Tzeb_val_avc_class.UninitializeLib call...");
    return -1;
  }
}

int32_t Tzeb_val_avc_class::BoundEntryPoints() const {
  // The table is only read here.
  return BoundLibraryExports(const_cast<Tzeb_val_avc_class*>(this)->Exports());
}

int32_t Tzeb_val_avc_class::InitializeValidator() {
  return CallEntry(FInitializeValidatorFunction, "InitializeValidator");
}

int32_t Tzeb_val_avc_class::ResetValidator() { return CallEntry(FResetValidatorFunction, "ResetValidator"); }

int32_t Tzeb_val_avc_class::UninitializeValidator() {
  return CallEntry(FUninitializeValidatorFunction, "UninitializeValidator");
}

int32_t Tzeb_val_avc_class::AddData(uint8_t* Data, int32_t Size, LongBool EndOfStream) {
  return CallEntry(FAddDataFunction, "AddData", Data, Size, EndOfStream);
}

int32_t Tzeb_val_avc_class::GetInitialParameters(int32_t& Width, int32_t& Height, double& FPS,
                                                 int32_t& PictureStructure, LongBool& TopFieldFirst) {
  return CallEntry(FGetInitialParametersFunction, "GetInitialParameters", &Width, &Height, &FPS, &PictureStructure,
                   &TopFieldFirst);
}

int32_t Tzeb_val_avc_class::GetDecodedFramesCount(int32_t& Count) {
  return CallEntry(FGetDecodedFramesCountFunction, "GetDecodedFramesCount", &Count);
}

int32_t Tzeb_val_avc_class::GetCorruptedFramesCount(int32_t& Count) {
  return CallEntry(FGetCorruptedFramesCountFunction, "GetCorruptedFramesCount", &Count);
}

int32_t Tzeb_val_avc_class::GetCorruptedFramesReport(uint32_t CorruptedIndex, int32_t& StreamFrameIndex,
                                                     int32_t& ReportType, int32_t& Param1, double& Param2) {
  return CallEntry(FGetCorruptedFramesReportFunction, "GetCorruptedFramesReport", CorruptedIndex, &StreamFrameIndex,
                   &ReportType, &Param1, &Param2);
}

int32_t Tzeb_val_avc_class::GetValidationParameterState(int32_t ValidationIndex, LongBool& State) {
  return CallEntry(FGetValidationParameterStateFunction, "GetValidationParameterState", ValidationIndex, &State);
}

int32_t Tzeb_val_avc_class::SetValidationParameterState(int32_t ValidationIndex, LongBool State) {
  return CallEntry(FSetValidationParameterStateFunction, "SetValidationParameterState", ValidationIndex, State);
}

int32_t Tzeb_val_avc_class::InitializePreview(uint32_t FourCC, uint32_t FrameReordering) {
  return CallEntry(FInitializePreviewFunction, "InitializePreview", FourCC, FrameReordering);
}

int32_t Tzeb_val_avc_class::UninitializePreview() {
  return CallEntry(FUninitializePreviewFunction, "UninitializePreview");
}

int32_t Tzeb_val_avc_class::ResetPreview(uint32_t FourCC) {
  return CallEntry(FResetPreviewFunction, "ResetPreview", FourCC);
}

int32_t Tzeb_val_avc_class::AddPreviewData(uint8_t* Data, int32_t Size, LongBool EndOfStream, uint32_t& BytesConsumed,
                                           LongBool& PictureDecoded) {
  return CallEntry(FAddPreviewDataFunction, "AddPreviewData", Data, Size, EndOfStream, &BytesConsumed, &PictureDecoded);
}

int32_t Tzeb_val_avc_class::GetPreviewSnapshot(uint8_t*& SnapShotPtr, int32_t& SnapShotSize, int32_t& SnapShotWidth,
                                               int32_t& SnapShotHeight) {
  return CallEntry(FGetPreviewSnapshotFunction, "GetPreviewSnapshot", &SnapShotPtr, &SnapShotSize, &SnapShotWidth,
                   &SnapShotHeight);
}

int32_t Tzeb_val_avc_class::SetCallbackFunction(TSendDataFunc pfnSendData) {
  return CallEntry(FSetCallbackFunction, "SetCallbackFunction", pfnSendData);
}

int32_t Tzeb_val_avc_class::SetPictureSink(TPictureSink Sink) {
  {
    std::lock_guard lock(gReceiverLock);
    FSink = std::move(Sink);
    gReceiver = this;
  }
  // Outside the lock: a library may call back while it registers.
  return SetCallbackFunction(&SendData);
}

int32_t Tzeb_val_avc_class::SetMotionVectorSink(TMotionVectorSink Sink) {
  const TSendMotionVectorsFunc callback = Sink ? &SendVectors : nullptr;
  {
    std::lock_guard lock(gReceiverLock);
    FVectorSink = std::move(Sink);
    gReceiver = this;
  }
  return CallEntry(FSetMotionVectorCallbackFunction, "SetMotionVectorCallback", callback);
}

int32_t Tzeb_val_avc_class::SendVectors(const TMotionVectorBlock* Blocks, int32_t Count) {
  std::lock_guard lock(gReceiverLock);
  if (gReceiver == nullptr || !gReceiver->FVectorSink) return -1;
  gReceiver->FVectorSink(Blocks, Count);
  return 0;
}

int32_t Tzeb_val_avc_class::SendData(uint8_t* pData, int32_t nSize, int32_t nPicWidth, int32_t nPicHeight) {
  std::lock_guard lock(gReceiverLock);
  if (gReceiver == nullptr || !gReceiver->FSink) return -1;
  return gReceiver->FSink(pData, nSize, nPicWidth, nPicHeight);
}

}  // namespace velarin
