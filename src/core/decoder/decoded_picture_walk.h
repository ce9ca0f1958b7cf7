// Walks the pictures of a stream in decode order with, for each, the
// records of all its macroblocks and its picture as the decoder library gives
// it with its motion vectors: what the motion-vector rows and the overlays on
// a picture read. One picture's records are held at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "analysis/macroblock_walk.h"
#include "analysis/picture_macroblocks.h"
#include "decoder/preview_decoder.h"

namespace velarin {

struct TDecodedPictureView {
  int64_t Picture = -1;  // decode order, as the timeline numbers pictures
  const TPictureMacroblocks* Macroblocks = nullptr;
  TPreviewResult Result = TPreviewResult::NoPicture;
  const TPreviewPicture* Decoded = nullptr;  // when Result is Picture
};

// Return false to stop the walk.
using TDecodedPictureObserver = std::function<bool(const TDecodedPictureView&)>;

// Reads map records [0, Count) of File; Decoder is open on the same file.
// Only (a unit's offset, or -1 for all): the picture of the coded slice at
// that offset alone. False when no picture was given (Only named no coded
// slice) or the walk was stopped; Cancelled is asked while decoding.
bool WalkDecodedPictures(const TReadOnlyFile& File, const TMapRecordReader& Records, int64_t Count,
                         TPreviewDecoder& Decoder, int64_t Only, const std::function<bool()>& Cancelled,
                         const TDecodedPictureObserver& OnPicture);

}  // namespace velarin
