#include "zeb_val_avc_exports.h"

#include <mutex>

#include "avc_engine.h"

#define ZEB_EXPORT __attribute__((visibility("default")))

namespace {

struct TLibraryState {
  std::recursive_mutex Lock;
  zeb::TAvcEngine Preview;
  zeb::TAvcEngine Validator;
  TSendDataFunc SendData = nullptr;
  velarin::TSendMotionVectorsFunc SendVectors = nullptr;
  bool PreviewVectors = false;  // the preview was set up to give vectors
};

TLibraryState& State() {
  static TLibraryState state;
  return state;
}

// Runs Body under the library's lock; an exception becomes -1.
template <typename TBody>
int32_t Guarded(TBody Body) {
  try {
    std::lock_guard lock(State().Lock);
    return Body(State());
  } catch (...) {
    return -1;
  }
}

void SendToCallback(const zeb::TDecodedPicture& Picture) {
  if (const velarin::TSendMotionVectorsFunc vectors = State().SendVectors; vectors != nullptr && State().PreviewVectors)
    vectors(Picture.Vectors.data(), static_cast<int32_t>(Picture.Vectors.size()));
  const TSendDataFunc send = State().SendData;
  if (send == nullptr) return;
  send(Picture.Bytes.empty() ? nullptr : const_cast<uint8_t*>(Picture.Bytes.data()),
       static_cast<int32_t>(Picture.Bytes.size()), Picture.Width, Picture.Height);
}

}  // namespace

extern "C" {

ZEB_EXPORT int32_t InitializeValidator() {
  return Guarded(
      [](TLibraryState& s) { return s.Validator.Open(zeb::kFourCCBGRA, zeb::TPictureOrder::Output, false) ? 0 : -1; });
}

ZEB_EXPORT int32_t ResetValidator() {
  return Guarded([](TLibraryState& s) {
    if (!s.Validator.IsOpen()) return -1;
    return s.Validator.Open(zeb::kFourCCBGRA, zeb::TPictureOrder::Output, false) ? 0 : -1;
  });
}

ZEB_EXPORT int32_t UninitializeValidator() {
  return Guarded([](TLibraryState& s) {
    s.Validator.Close();
    return 0;
  });
}

ZEB_EXPORT int32_t AddData(uint8_t* Data, int32_t Size, int32_t EndOfStream) {
  return Guarded([&](TLibraryState& s) {
    if (!s.Validator.IsOpen() || Size < 0 || (Data == nullptr && Size > 0)) return -1;
    size_t done = 0;
    do {
      size_t consumed = 0;
      bool picture = false;
      if (!s.Validator.Feed(Data + done, static_cast<size_t>(Size) - done, EndOfStream != 0, consumed, picture))
        return -1;
      done += consumed;
      if (consumed == 0) break;
    } while (done < static_cast<size_t>(Size));
    return 0;
  });
}

ZEB_EXPORT int32_t GetInitialParameters(int32_t* Width, int32_t* Height, double* FPS, int32_t* PictureStructure,
                                        int32_t* TopFieldFirst) {
  return Guarded([&](TLibraryState& s) {
    const zeb::TStreamParameters& p = s.Validator.Parameters();
    if (!p.Known || !Width || !Height || !FPS || !PictureStructure || !TopFieldFirst) return -1;
    *Width = p.Width;
    *Height = p.Height;
    *FPS = p.FPS;
    *PictureStructure = p.PictureStructure;
    *TopFieldFirst = p.TopFieldFirst ? 1 : 0;
    return 0;
  });
}

ZEB_EXPORT int32_t GetDecodedFramesCount(int32_t* Count) {
  return Guarded([&](TLibraryState& s) {
    if (!s.Validator.IsOpen() || Count == nullptr) return -1;
    *Count = static_cast<int32_t>(s.Validator.DecodedFrames());
    return 0;
  });
}

ZEB_EXPORT int32_t GetCorruptedFramesCount(int32_t* Count) {
  return Guarded([&](TLibraryState& s) {
    if (!s.Validator.IsOpen() || Count == nullptr) return -1;
    *Count = static_cast<int32_t>(s.Validator.CorruptedFrames().size());
    return 0;
  });
}

ZEB_EXPORT int32_t GetCorruptedFramesReport(uint32_t CorruptedIndex, int32_t* StreamFrameIndex, int32_t* ReportType,
                                            int32_t* Param1, double* Param2) {
  return Guarded([&](TLibraryState& s) {
    const auto& reports = s.Validator.CorruptedFrames();
    if (CorruptedIndex >= reports.size() || !StreamFrameIndex || !ReportType || !Param1 || !Param2) return -1;
    const zeb::TCorruptedFrame& r = reports[CorruptedIndex];
    *StreamFrameIndex = r.StreamFrameIndex;
    *ReportType = r.ReportType;
    *Param1 = r.Param1;
    *Param2 = r.Param2;
    return 0;
  });
}

ZEB_EXPORT int32_t GetValidationParameterState(int32_t ValidationIndex, int32_t* State) {
  return Guarded([&](TLibraryState& s) {
    if (State == nullptr || (ValidationIndex != zeb::kDamagedPicture && ValidationIndex != zeb::kRefusedAccessUnit))
      return -1;
    *State = s.Validator.CountsReportType(ValidationIndex) ? 1 : 0;
    return 0;
  });
}

ZEB_EXPORT int32_t SetValidationParameterState(int32_t ValidationIndex, int32_t State) {
  return Guarded(
      [&](TLibraryState& s) { return s.Validator.SetCountsReportType(ValidationIndex, State != 0) ? 0 : -1; });
}

ZEB_EXPORT int32_t InitializePreview(uint32_t FourCC, uint32_t FrameReordering) {
  return Guarded([&](TLibraryState& s) {
    if (FrameReordering > 1) return -1;
    const auto order = FrameReordering == 0 ? zeb::TPictureOrder::Decoding : zeb::TPictureOrder::Output;
    s.PreviewVectors = FrameReordering == 0 && s.SendVectors != nullptr;
    if (!s.Preview.Open(FourCC, order, true, s.PreviewVectors)) return -1;
    s.Preview.SetPictureSink(SendToCallback);
    return 0;
  });
}

ZEB_EXPORT int32_t UninitializePreview() {
  return Guarded([](TLibraryState& s) {
    s.Preview.Close();
    return 0;
  });
}

ZEB_EXPORT int32_t ResetPreview(uint32_t FourCC) {
  return Guarded([&](TLibraryState& s) { return s.Preview.IsOpen() && s.Preview.Reset(FourCC) ? 0 : -1; });
}

ZEB_EXPORT int32_t AddPreviewData(uint8_t* Data, int32_t Size, int32_t EndOfStream, uint32_t* BytesConsumed,
                                  int32_t* PictureDecoded) {
  return Guarded([&](TLibraryState& s) {
    if (BytesConsumed == nullptr || PictureDecoded == nullptr) return -1;
    *BytesConsumed = 0;
    *PictureDecoded = 0;
    if (!s.Preview.IsOpen() || Size < 0) return -1;
    size_t consumed = 0;
    bool picture = false;
    const int64_t refused = s.Preview.RefusedTooLarge();
    const bool ok = s.Preview.Feed(Data, static_cast<size_t>(Size), EndOfStream != 0, consumed, picture);
    *BytesConsumed = static_cast<uint32_t>(consumed);
    *PictureDecoded = picture ? 1 : 0;
    if (s.Preview.RefusedTooLarge() > refused) return velarin::kDecoderPictureTooLarge;
    return ok ? 0 : -1;
  });
}

ZEB_EXPORT int32_t GetPreviewSnapshot(uint8_t** SnapShotPtr, int32_t* SnapShotSize, int32_t* SnapShotWidth,
                                      int32_t* SnapShotHeight) {
  return Guarded([&](TLibraryState& s) {
    const zeb::TDecodedPicture& last = s.Preview.LastPicture();
    if (!SnapShotPtr || !SnapShotSize || !SnapShotWidth || !SnapShotHeight || last.Bytes.empty()) return -1;
    *SnapShotPtr = const_cast<uint8_t*>(last.Bytes.data());
    *SnapShotSize = static_cast<int32_t>(last.Bytes.size());
    *SnapShotWidth = last.Width;
    *SnapShotHeight = last.Height;
    return 0;
  });
}

ZEB_EXPORT int32_t SetCallbackFunction(TSendDataFunc pfnSendData) {
  return Guarded([&](TLibraryState& s) {
    s.SendData = pfnSendData;
    return 0;
  });
}

ZEB_EXPORT int32_t SetMotionVectorCallback(velarin::TSendMotionVectorsFunc pfnSendVectors) {
  return Guarded([&](TLibraryState& s) {
    s.SendVectors = pfnSendVectors;
    return 0;
  });
}
}
