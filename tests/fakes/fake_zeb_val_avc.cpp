// A stand-in for the decoder library with answers that show how the binding
// passed its arguments. Built three times: with all sixteen exports, without
// SetCallbackFunction (FAKE_WITHOUT_CALLBACK), and as a library that hands
// out one picture per AddPreviewData from a thread of its own
// (FAKE_CALLBACK_FROM_THREAD).
#include <cstdint>
#include <thread>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int32_t InitializeValidator() { return 0; }
FAKE_EXPORT int32_t ResetValidator() { return 1; }
FAKE_EXPORT int32_t UninitializeValidator() { return 2; }
FAKE_EXPORT int32_t AddData(uint8_t* Data, int32_t Size, int32_t EndOfStream) {
  return Data != nullptr ? Data[0] + Size * 10 + EndOfStream : -5;
}
FAKE_EXPORT int32_t GetInitialParameters(int32_t* Width, int32_t* Height, double* FPS, int32_t* PictureStructure,
                                         int32_t* TopFieldFirst) {
  *Width = 720;
  *Height = 576;
  *FPS = 25.0;
  *PictureStructure = 1;
  *TopFieldFirst = 1;
  return 0;
}
FAKE_EXPORT int32_t GetDecodedFramesCount(int32_t* Count) {
  *Count = 42;
  return 0;
}
FAKE_EXPORT int32_t GetCorruptedFramesCount(int32_t* Count) {
  *Count = 3;
  return 0;
}
FAKE_EXPORT int32_t GetCorruptedFramesReport(uint32_t CorruptedIndex, int32_t* StreamFrameIndex, int32_t* ReportType,
                                             int32_t* Param1, double* Param2) {
  *StreamFrameIndex = static_cast<int32_t>(CorruptedIndex) + 100;
  *ReportType = 2;
  *Param1 = 7;
  *Param2 = 0.5;
  return 0;
}
FAKE_EXPORT int32_t GetValidationParameterState(int32_t ValidationIndex, int32_t* State) {
  *State = ValidationIndex == 1;
  return 0;
}
FAKE_EXPORT int32_t SetValidationParameterState(int32_t ValidationIndex, int32_t State) {
  return ValidationIndex * 2 + State;
}
FAKE_EXPORT int32_t InitializePreview(uint32_t FourCC, uint32_t FrameReordering) {
  return FourCC == 0x41524742 ? static_cast<int32_t>(FrameReordering) : -9;
}
FAKE_EXPORT int32_t UninitializePreview() { return 0; }
FAKE_EXPORT int32_t ResetPreview(uint32_t FourCC) { return FourCC == 0x32595559 ? 0 : -9; }
namespace {
[[maybe_unused]] int32_t (*gSendData)(uint8_t*, int32_t, int32_t, int32_t) = nullptr;
}
FAKE_EXPORT int32_t AddPreviewData(uint8_t* Data, int32_t Size, int32_t EndOfStream, uint32_t* BytesConsumed,
                                   int32_t* PictureDecoded) {
  *BytesConsumed = static_cast<uint32_t>(Size - 1);
  *PictureDecoded = EndOfStream;
#ifdef FAKE_CALLBACK_FROM_THREAD
  std::thread([] {
    uint8_t picture[4] = {1, 2, 3, 4};
    if (gSendData != nullptr) gSendData(picture, 4, 1, 1);
  }).join();
#endif
  return Data[0];
}
namespace {
uint8_t gSnapshot[8] = {1, 2, 3, 4, 5, 6, 7, 8};
}
FAKE_EXPORT int32_t GetPreviewSnapshot(uint8_t** SnapShotPtr, int32_t* SnapShotSize, int32_t* SnapShotWidth,
                                       int32_t* SnapShotHeight) {
  *SnapShotPtr = gSnapshot;
  *SnapShotSize = 8;
  *SnapShotWidth = 2;
  *SnapShotHeight = 1;
  return 0;
}
#ifndef FAKE_WITHOUT_CALLBACK
FAKE_EXPORT int32_t SetCallbackFunction(int32_t (*pfnSendData)(uint8_t*, int32_t, int32_t, int32_t)) {
  gSendData = pfnSendData;
#ifdef FAKE_CALLBACK_FROM_THREAD
  return 0;
#else
  uint8_t picture[4] = {9, 8, 7, 6};
  return pfnSendData != nullptr ? pfnSendData(picture, 4, 1, 1) : -3;
#endif
}
#endif
