#include "decoder/decoded_picture_walk.h"

namespace velarin {

bool WalkDecodedPictures(const TReadOnlyFile& File, const TMapRecordReader& Records, int64_t Count,
                         TPreviewDecoder& Decoder, int64_t Only, const std::function<bool()>& Cancelled,
                         const TDecodedPictureObserver& OnPicture) {
  TPictureMacroblocks macroblocks;
  int64_t picture = -1;
  int64_t firstSlice = -1;  // offset of the picture's first slice: the decoder finds its access unit by it
  bool wanted = false;
  bool given = false;
  bool stopped = false;  // by the observer
  bool done = false;     // the one picture asked for was given
  const auto give = [&] {
    if (picture < 0 || (Only >= 0 && !wanted)) return true;
    TPreviewPicture decoded;
    const TPreviewResult result = Decoder.PictureAt(firstSlice, decoded, Cancelled);
    given = true;
    stopped = !OnPicture({picture, &macroblocks, result, result == TPreviewResult::Picture ? &decoded : nullptr});
    done = Only >= 0;
    return !stopped && !done;
  };
  WalkMacroblocks(File, Records, Count, [&](const TSliceMacroblocks& Slice) {
    if (Slice.Picture != picture) {
      if (!give()) return false;
      macroblocks.Clear();
      picture = Slice.Picture;
      firstSlice = Slice.Offset;
    }
    if (Slice.Offset == Only) wanted = true;
    macroblocks.AddSlice(Slice);
    return true;
  });
  if (!stopped && !done) give();
  return given && !stopped;
}

}  // namespace velarin
