// The entry points of the decoder and validator library and the codes they
// answer with, as the binding calls them and the library defines them:
// 32-bit results, 0 for success; LongBool is a 32-bit truth value.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

namespace velarin {

using LongBool = int32_t;

// FourCC codes: four ASCII characters read as a 32-bit little-endian value.
constexpr uint32_t kFourCCBGRA = 0x41524742;  // "BGRA"
constexpr uint32_t kFourCCYUY2 = 0x32595559;  // "YUY2"

// The library refuses access units whose pictures are larger than the
// largest level allows (139,264 macroblocks): decoding them would take memory
// that no conforming stream needs. AddPreviewData then answers
// kDecoderPictureTooLarge, and the validator reports the access unit as
// refused with the error kDecoderTooLargeError.
constexpr int64_t kDecoderMaxFrameMbs = 139264;
constexpr int32_t kDecoderPictureTooLarge = 2;
constexpr int32_t kDecoderTooLargeError = -ERANGE;
inline std::string PictureTooLargeText() {
  return "larger than any level allows (more than " + std::to_string(kDecoderMaxFrameMbs) + " macroblocks)";
}

// Why a frame is in the corrupted-frame report. The validation parameter
// that counts a kind of damage has the kind's value as its index.
enum TCorruptedFrameReport : int32_t {
  // The decoder flagged the picture as damaged or concealed; Param1 holds
  // libavcodec's decode error flags, Param2 is 1 when the picture is also
  // marked corrupt (0 otherwise).
  kDamagedPicture = 1,
  // The decoder refused the access unit; Param1 holds its error code
  // (kDecoderTooLargeError for a picture larger than any level allows, which
  // the library refuses itself), Param2 the access unit's size in bytes.
  kRefusedAccessUnit = 2,
};

// The callback through which the library hands out decoded pictures.
using TSendDataFunc = int32_t (*)(uint8_t* pData, int32_t nSize, int32_t nPicWidth, int32_t nPicHeight);

// One block of a picture with the vector the decoder derived for it, skip and
// direct blocks included, at the finest size libavcodec gives: 16x16, 16x8,
// 8x16 or 8x8 (an 8x8 block carries the vector of its top-left 4x4 block).
// Position and size in luma samples of the frame, the vector in quarter samples.
struct TMotionVectorBlock {
  int32_t List;  // 0 or 1
  int32_t X;
  int32_t Y;
  int32_t Width;
  int32_t Height;
  int32_t MvX;
  int32_t MvY;
};

// The callback through which the library hands out the vectors of a picture,
// called just before the picture callback of the same delivery (Count 0: an
// intra picture, or a delivery without a picture).
using TSendMotionVectorsFunc = int32_t (*)(const TMotionVectorBlock* Blocks, int32_t Count);

using TInitializeValidatorFunction = int32_t (*)();
using TResetValidatorFunction = int32_t (*)();
using TUninitializeValidatorFunction = int32_t (*)();
using TAddDataFunction = int32_t (*)(uint8_t* Data, int32_t Size, LongBool EndOfStream);
using TGetInitialParameters = int32_t (*)(int32_t* Width, int32_t* Height, double* FPS, int32_t* PictureStructure,
                                          LongBool* TopFieldFirst);
using TGetDecodedFramesCountFunction = int32_t (*)(int32_t* Count);
using TGetCorruptedFramesCountFunction = int32_t (*)(int32_t* Count);
using TGetCorruptedFramesReportFunction = int32_t (*)(uint32_t CorruptedIndex, int32_t* StreamFrameIndex,
                                                      int32_t* ReportType, int32_t* Param1, double* Param2);
using TGetValidationParameterStateFunction = int32_t (*)(int32_t ValidationIndex, LongBool* State);
using TSetValidationParameterStateFunction = int32_t (*)(int32_t ValidationIndex, LongBool State);
using TInitializePreviewFunction = int32_t (*)(uint32_t FourCC, uint32_t FrameReordering);
using TUninitializePreviewFunction = int32_t (*)();
using TResetPreviewFunction = int32_t (*)(uint32_t FourCC);
using TAddPreviewDataFunction = int32_t (*)(uint8_t* Data, int32_t Size, LongBool EndOfStream, uint32_t* BytesConsumed,
                                            LongBool* PictureDecoded);
using TGetPreviewSnapshotFunction = int32_t (*)(uint8_t** SnapShotPtr, int32_t* SnapShotSize, int32_t* SnapShotWidth,
                                                int32_t* SnapShotHeight);
using TSetCallbackFunction = int32_t (*)(TSendDataFunc pfnSendData);
// Optional: a library without it gives pictures only.
using TSetMotionVectorCallbackFunction = int32_t (*)(TSendMotionVectorsFunc pfnSendVectors);

}  // namespace velarin
