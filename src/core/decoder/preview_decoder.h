// The preview of one access unit: its picture as the decoder library gives
// it, decoded from the nearest IDR picture or recovery point before it. The
// decoder's state is kept between requests, so a step forward decodes only
// the access units in between, and a picture that came out already is served
// from a small cache. Pictures are "BGRA" at their cropped size.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decoder_library/decoder_library_types.h"
#include "io/read_only_file.h"

namespace velarin {

class Tzeb_val_avc_class;

struct TPreviewPicture {
  std::vector<uint8_t> Bytes;  // Width * Height pixels of 4 bytes: blue, green, red, alpha
  int32_t Width = 0;
  int32_t Height = 0;
  // The vectors the decoder derived for this access unit's picture, when the
  // library gives them; none for an access unit that shows an earlier picture.
  std::vector<TMotionVectorBlock> Vectors;
};

// PictureTooLarge: the library refused the pictures on the way for their size.
enum class TPreviewResult { Picture, NoPicture, Cancelled, PictureTooLarge };

class TPreviewDecoder {
 public:
  explicit TPreviewDecoder(Tzeb_val_avc_class& Binding) : FBinding(Binding) {}
  TPreviewDecoder(const TPreviewDecoder&) = delete;
  TPreviewDecoder& operator=(const TPreviewDecoder&) = delete;

  // The stream file the pictures come from; drops the decoder's state.
  bool Open(const std::string& FileName);
  void Close();
  // Forgets the decoder's state, so the next request starts afresh (after
  // someone else used the library).
  void Invalidate() { FActive = false; }

  // The picture of the access unit that holds the unit at Offset (or of the
  // next picture when the unit precedes it). Cancelled is asked between
  // access units; a cancelled request keeps what was decoded for the next.
  TPreviewResult PictureAt(int64_t Offset, TPreviewPicture& Picture, const std::function<bool()>& Cancelled);
  // The same without copying the picture: Picture is the one the decoder keeps.
  TPreviewResult PictureAt(int64_t Offset, std::shared_ptr<const TPreviewPicture>& Picture,
                           const std::function<bool()>& Cancelled);

  // The first coded slice at or after Offset, whose picture PictureAt gives; -1 without one.
  int64_t PictureSliceOf(int64_t Offset) const;
  // The first coded slice of the access unit after the one holding the unit at
  // Offset, once that one was given to the decoder; -1 at the end or before.
  int64_t NextPictureSlice(int64_t Offset) const;

  // Whether pictures carry their motion vectors (when the library gives
  // them); the decoder is then a little slower. A change starts afresh.
  void SetWantsVectors(bool Wants);
  bool WantsVectors() const { return FWantsVectors; }

  // Access units given to the decoder since it last started afresh.
  int64_t AccessUnitsGiven() const { return static_cast<int64_t>(FUnits.size()); }

 private:
  struct TDelivered {
    int64_t Index;                                   // access unit in decoding order since the start
    std::shared_ptr<const TPreviewPicture> Picture;  // its own, or the last one before it
    bool Own;
  };
  bool Restart(int64_t Slice);
  bool Fill(int64_t Window);
  bool FeedOne();
  int64_t IndexOf(int64_t Offset) const;
  const TDelivered* Delivered(int64_t Index) const;
  void Receive(const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height);

  Tzeb_val_avc_class& FBinding;
  TReadOnlyFile FFile;
  bool FActive = false;    // the library holds the state described below
  bool FWantsVectors = false;
  bool FEnded = false;     // the stream's end was given: nothing more can follow
  bool FTooLarge = false;  // the library refused an access unit for the size of its picture
  int64_t FStart = 0;      // where decoding began
  int64_t FPosition = 0;   // the next byte to give (below FStart while the parameter sets are given)
  std::vector<uint8_t> FPrefix;
  std::vector<int64_t> FUnits;  // where each access unit given begins, in decoding order
  std::vector<uint8_t> FBuffer;
  int64_t FBufferOffset = 0;  // the offset FBuffer[0] stands for
  int64_t FReceived = 0;      // pictures (or empty deliveries) that came out
  int64_t FKeepFrom = 0;      // the first access unit whose picture is kept
  std::deque<TDelivered> FCache;
  std::shared_ptr<const TPreviewPicture> FLastPicture;
  std::vector<TMotionVectorBlock> FNextVectors;  // of the delivery whose picture comes next
};

}  // namespace velarin
