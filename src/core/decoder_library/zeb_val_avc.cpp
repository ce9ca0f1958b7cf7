#include "decoder_library/zeb_val_avc.h"

#include <mutex>
#include <type_traits>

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

struct Tzeb_val_avc_class::TExport {
  const char* Name;
  const char* Message;  // logged when the library lacks the export
  void (*Assign)(Tzeb_val_avc_class&, void*);
};

namespace {
template <auto Member>
void AssignEntry(Tzeb_val_avc_class& Binding, void* Address) {
  using TEntry = std::remove_reference_t<decltype(Binding.*Member)>;
  Binding.*Member = reinterpret_cast<TEntry>(Address);
}
}  // namespace

#define ZEB_EXPORT_ROW(Name, Prefix, Field)                                                      \
  {                                                                                              \
#Name, Prefix "Error in Tzeb_val_avc_class.InitializeLib - Cannot load " #Name " function.", \
        &AssignEntry < &Tzeb_val_avc_class::Field>                                               \
  }

// The exports in the order they are looked up; the validator's carry "tsv: " in their messages.
const Tzeb_val_avc_class::TExport Tzeb_val_avc_class::kExports[16] = {
    ZEB_EXPORT_ROW(InitializeValidator, "tsv: ", FInitializeValidatorFunction),
    ZEB_EXPORT_ROW(ResetValidator, "tsv: ", FResetValidatorFunction),
    ZEB_EXPORT_ROW(UninitializeValidator, "tsv: ", FUninitializeValidatorFunction),
    ZEB_EXPORT_ROW(AddData, "tsv: ", FAddDataFunction),
    ZEB_EXPORT_ROW(GetInitialParameters, "tsv: ", FGetInitialParametersFunction),
    ZEB_EXPORT_ROW(GetDecodedFramesCount, "tsv: ", FGetDecodedFramesCountFunction),
    ZEB_EXPORT_ROW(GetCorruptedFramesCount, "tsv: ", FGetCorruptedFramesCountFunction),
    ZEB_EXPORT_ROW(GetCorruptedFramesReport, "tsv: ", FGetCorruptedFramesReportFunction),
    ZEB_EXPORT_ROW(GetValidationParameterState, "tsv: ", FGetValidationParameterStateFunction),
    ZEB_EXPORT_ROW(SetValidationParameterState, "tsv: ", FSetValidationParameterStateFunction),
    ZEB_EXPORT_ROW(InitializePreview, "", FInitializePreviewFunction),
    ZEB_EXPORT_ROW(UninitializePreview, "", FUninitializePreviewFunction),
    ZEB_EXPORT_ROW(ResetPreview, "", FResetPreviewFunction),
    ZEB_EXPORT_ROW(AddPreviewData, "", FAddPreviewDataFunction),
    ZEB_EXPORT_ROW(GetPreviewSnapshot, "", FGetPreviewSnapshotFunction),
    ZEB_EXPORT_ROW(SetCallbackFunction, "", FSetCallbackFunction),
};

#undef ZEB_EXPORT_ROW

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
  for (const TExport& entry : kExports) {
    void* address = FValidationLib.Symbol(entry.Name);
    if (address == nullptr) {
      Log(entry.Message);
      UninitializeLib();
      return -1;
    }
    entry.Assign(*this, address);
  }
  return 0;
}

int32_t Tzeb_val_avc_class::UninitializeLib() {
  try {
    for (const TExport& entry : kExports) entry.Assign(*this, nullptr);
    FValidationLib.Release();
    FValidationLibName.clear();
    return 0;
  } catch (...) {
    Log("tsv: Error in Tzeb_val_avc_class.UninitializeLib call...");
    return -1;
  }
}

int32_t Tzeb_val_avc_class::BoundEntryPoints() const {
  const void* entries[] = {
      reinterpret_cast<const void*>(FInitializeValidatorFunction),
      reinterpret_cast<const void*>(FResetValidatorFunction),
      reinterpret_cast<const void*>(FUninitializeValidatorFunction),
      reinterpret_cast<const void*>(FAddDataFunction),
      reinterpret_cast<const void*>(FGetInitialParametersFunction),
      reinterpret_cast<const void*>(FGetDecodedFramesCountFunction),
      reinterpret_cast<const void*>(FGetCorruptedFramesCountFunction),
      reinterpret_cast<const void*>(FGetCorruptedFramesReportFunction),
      reinterpret_cast<const void*>(FGetValidationParameterStateFunction),
      reinterpret_cast<const void*>(FSetValidationParameterStateFunction),
      reinterpret_cast<const void*>(FInitializePreviewFunction),
      reinterpret_cast<const void*>(FUninitializePreviewFunction),
      reinterpret_cast<const void*>(FResetPreviewFunction),
      reinterpret_cast<const void*>(FAddPreviewDataFunction),
      reinterpret_cast<const void*>(FGetPreviewSnapshotFunction),
      reinterpret_cast<const void*>(FSetCallbackFunction),
  };
  int32_t count = 0;
  for (const void* entry : entries) count += entry != nullptr ? 1 : 0;
  return count;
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

int32_t Tzeb_val_avc_class::SendData(uint8_t* pData, int32_t nSize, int32_t nPicWidth, int32_t nPicHeight) {
  std::lock_guard lock(gReceiverLock);
  if (gReceiver == nullptr || !gReceiver->FSink) return -1;
  return gReceiver->FSink(pData, nSize, nPicWidth, nPicHeight);
}

}  // namespace velarin
