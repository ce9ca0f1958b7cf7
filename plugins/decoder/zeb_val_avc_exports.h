// The sixteen exports of the decoder and validator library. Every export
// answers a 32-bit result, 0 for success and -1 for failure.
//
// Preview exports (11 to 16): InitializePreview(FourCC, FrameReordering) sets
// up the preview decoder for "BGRA" or "YUY2" pictures at their cropped size.
// FrameReordering 0: no reordering, the callback is called once per access
// unit in decoding order, with that unit's picture (for either field of a
// pair, the pair's frame) or with no picture (nSize 0) when a damaged unit
// gave none -- what a preview of one access unit needs.
// FrameReordering 1: pictures are reordered into output (display) order, as
// a player shows them -- what a decode to raw files needs. AddPreviewData
// takes whole access units and says in BytesConsumed how many bytes: with
// FrameReordering 0 the first access unit of the data, or nothing when it
// does not end within the data (give more); with FrameReordering 1 every
// complete one, and the bytes themselves when none ends within them. With
// EndOfStream the data ends the stream and the decoder is drained once all
// of it is taken. PictureDecoded is set when a picture came out. GetPreviewSnapshot gives the last picture that
// came out, valid until the next preview call. ResetPreview drops every
// picture and all decoder state. AddPreviewData answers 2
// (kDecoderPictureTooLarge) when it refused an access unit whose picture is larger
// than the largest level allows (139,264 macroblocks); the unit counts as
// taken, and as refused in the report below.
//
// Validator exports (1 to 10): AddData feeds a stream; GetInitialParameters
// answers what the first decoded picture shows (PictureStructure 0
// progressive, 1 interlaced); the corrupted-frame report lists, per damaged
// frame, its index in decoding order, a report type (1 picture flagged as
// damaged or concealed by the decoder: Param1 its decode error flags, Param2
// 1 when also marked corrupt; 2 access unit refused: Param1 the decoder's
// error code, kDecoderTooLargeError for a picture larger than any level allows,
// Param2 the unit's size in bytes) and the validation parameter
// index of a report type is the type itself (1 and 2): switched off, that
// kind of damage is not counted.
//
// Beside the sixteen: SetMotionVectorCallback(pfnSendVectors) names a
// callback that receives the motion vectors of each delivery just before its
// picture (none for a second field: the pair's vectors came with its first
// field), from a preview set up afterwards with FrameReordering 0. Such a
// preview decodes on slice threads rather than frame threads, which do not
// give the vectors reliably; a null callback set before InitializePreview
// goes back to frame threads.
//
// Calls are serialised by one lock; the callback runs inside AddPreviewData
// on the caller's thread.
#pragma once

#include <cstdint>

#include "decoder_library/decoder_library_types.h"

extern "C" {

typedef int32_t (*TSendDataFunc)(uint8_t* pData, int32_t nSize, int32_t nPicWidth, int32_t nPicHeight);

int32_t InitializeValidator();
int32_t ResetValidator();
int32_t UninitializeValidator();
int32_t AddData(uint8_t* Data, int32_t Size, int32_t EndOfStream);
int32_t GetInitialParameters(int32_t* Width, int32_t* Height, double* FPS, int32_t* PictureStructure,
                             int32_t* TopFieldFirst);
int32_t GetDecodedFramesCount(int32_t* Count);
int32_t GetCorruptedFramesCount(int32_t* Count);
int32_t GetCorruptedFramesReport(uint32_t CorruptedIndex, int32_t* StreamFrameIndex, int32_t* ReportType,
                                 int32_t* Param1, double* Param2);
int32_t GetValidationParameterState(int32_t ValidationIndex, int32_t* State);
int32_t SetValidationParameterState(int32_t ValidationIndex, int32_t State);
int32_t InitializePreview(uint32_t FourCC, uint32_t FrameReordering);
int32_t UninitializePreview();
int32_t ResetPreview(uint32_t FourCC);
int32_t AddPreviewData(uint8_t* Data, int32_t Size, int32_t EndOfStream, uint32_t* BytesConsumed,
                       int32_t* PictureDecoded);
int32_t GetPreviewSnapshot(uint8_t** SnapShotPtr, int32_t* SnapShotSize, int32_t* SnapShotWidth,
                           int32_t* SnapShotHeight);
int32_t SetCallbackFunction(TSendDataFunc pfnSendData);
int32_t SetMotionVectorCallback(velarin::TSendMotionVectorsFunc pfnSendVectors);
}
