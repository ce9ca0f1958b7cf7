// Tzeb_val_avc_class: the binding of the decoder and validator library
// zeb_val_avc, loaded at run time from a folder that must also hold its
// decoding engine mc_bc_dec_avc. All sixteen exports are bound at load (a
// missing one refuses the library), and every wrapper answers -1 without a
// call while its entry point is unbound. Beside them the optional export
// SetMotionVectorCallback, bound when the library has it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "decoder_library/decoder_library_types.h"
#include "io/dynamic_library.h"
#include "io/library_exports.h"

namespace velarin {

class Tzeb_val_avc_class {
 public:
  Tzeb_val_avc_class() = default;
  // Releases the library (Destroy).
  ~Tzeb_val_avc_class();
  Tzeb_val_avc_class(const Tzeb_val_avc_class&) = delete;
  Tzeb_val_avc_class& operator=(const Tzeb_val_avc_class&) = delete;

  // Loads the library of ModulePath and binds all exports; 0, or -1 with a log line.
  int32_t InitializeLib(const std::string& ModulePath);
  // Releases the library; 0, or -1 when an exception escaped.
  int32_t UninitializeLib();

  int32_t InitializeValidator();
  int32_t ResetValidator();
  int32_t UninitializeValidator();
  int32_t AddData(uint8_t* Data, int32_t Size, LongBool EndOfStream);
  int32_t GetInitialParameters(int32_t& Width, int32_t& Height, double& FPS, int32_t& PictureStructure,
                               LongBool& TopFieldFirst);
  int32_t GetDecodedFramesCount(int32_t& Count);
  int32_t GetCorruptedFramesCount(int32_t& Count);
  int32_t GetCorruptedFramesReport(uint32_t CorruptedIndex, int32_t& StreamFrameIndex, int32_t& ReportType,
                                   int32_t& Param1, double& Param2);
  int32_t GetValidationParameterState(int32_t ValidationIndex, LongBool& State);
  int32_t SetValidationParameterState(int32_t ValidationIndex, LongBool State);
  int32_t InitializePreview(uint32_t FourCC, uint32_t FrameReordering);
  int32_t UninitializePreview();
  int32_t ResetPreview(uint32_t FourCC);
  int32_t AddPreviewData(uint8_t* Data, int32_t Size, LongBool EndOfStream, uint32_t& BytesConsumed,
                         LongBool& PictureDecoded);
  int32_t GetPreviewSnapshot(uint8_t*& SnapShotPtr, int32_t& SnapShotSize, int32_t& SnapShotWidth,
                             int32_t& SnapShotHeight);
  int32_t SetCallbackFunction(TSendDataFunc pfnSendData);

  // Where the library's pictures go: Sink, on whatever thread the library
  // calls back from. The library keeps one callback per process and tells it
  // nothing of its caller, so the binding registers one trampoline and the
  // binding that set its sink last receives; the others get nothing.
  using TPictureSink = std::function<int32_t(const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height)>;
  int32_t SetPictureSink(TPictureSink Sink);
  // Where the vectors of each delivery go, just before its picture reaches
  // the picture sink, on the same terms; -1 from a library without vectors.
  // It takes effect with the next InitializePreview in decoding order; an
  // empty sink there sets the library back to pictures alone (and faster).
  using TMotionVectorSink = std::function<void(const TMotionVectorBlock* Blocks, int32_t Count)>;
  int32_t SetMotionVectorSink(TMotionVectorSink Sink);
  bool GivesMotionVectors() const { return FSetMotionVectorCallbackFunction != nullptr; }

  const std::string& ValidationLibPath() const { return FValidationLibPath; }
  const std::string& ValidationLibName() const { return FValidationLibName; }
  bool Loaded() const { return FValidationLib.IsLoaded(); }
  // How many of the sixteen entry points are bound (0 or 16 outside InitializeLib).
  int32_t BoundEntryPoints() const;

 private:
  std::array<TLibraryExport, 16> Exports();
  std::array<TLibraryExport, 1> OptionalExports();
  int32_t BindExports();
  static int32_t SendData(uint8_t* pData, int32_t nSize, int32_t nPicWidth, int32_t nPicHeight);
  static int32_t SendVectors(const TMotionVectorBlock* Blocks, int32_t Count);

  std::string FValidationLibPath;
  std::string FValidationLibName;
  TDynamicLibrary FValidationLib;
  TInitializeValidatorFunction FInitializeValidatorFunction = nullptr;
  TResetValidatorFunction FResetValidatorFunction = nullptr;
  TUninitializeValidatorFunction FUninitializeValidatorFunction = nullptr;
  TAddDataFunction FAddDataFunction = nullptr;
  TGetInitialParameters FGetInitialParametersFunction = nullptr;
  TGetDecodedFramesCountFunction FGetDecodedFramesCountFunction = nullptr;
  TGetCorruptedFramesCountFunction FGetCorruptedFramesCountFunction = nullptr;
  TGetCorruptedFramesReportFunction FGetCorruptedFramesReportFunction = nullptr;
  TGetValidationParameterStateFunction FGetValidationParameterStateFunction = nullptr;
  TSetValidationParameterStateFunction FSetValidationParameterStateFunction = nullptr;
  TInitializePreviewFunction FInitializePreviewFunction = nullptr;
  TUninitializePreviewFunction FUninitializePreviewFunction = nullptr;
  TResetPreviewFunction FResetPreviewFunction = nullptr;
  TAddPreviewDataFunction FAddPreviewDataFunction = nullptr;
  TGetPreviewSnapshotFunction FGetPreviewSnapshotFunction = nullptr;
  TSetCallbackFunction FSetCallbackFunction = nullptr;
  TSetMotionVectorCallbackFunction FSetMotionVectorCallbackFunction = nullptr;
  TPictureSink FSink;  // guarded by the process-wide receiver lock
  TMotionVectorSink FVectorSink;  // the same
};

}  // namespace velarin
