#include "decoder/preview_decoder.h"

#include <algorithm>

#include "decoder/decode_start.h"
#include "decoder_library/zeb_val_avc.h"

namespace velarin {
namespace {

constexpr int64_t kWindow = 1 << 20;
constexpr int64_t kMaxWindow = int64_t{256} << 20;  // an access unit larger than this is not previewed
constexpr int64_t kMaxSliceDistance = int64_t{16} << 20;
constexpr size_t kCachedPictures = 24;

}  // namespace

bool TPreviewDecoder::Open(const std::string& FileName) {
  Close();
  return FFile.Open(FileName);
}

int64_t TPreviewDecoder::PictureSliceOf(int64_t Offset) const {
  return FFile.IsOpen() ? FindPictureSlice(FFile, Offset, kMaxSliceDistance) : -1;
}

int64_t TPreviewDecoder::NextPictureSlice(int64_t Offset) const {
  const int64_t slice = PictureSliceOf(Offset);
  const int64_t index = FActive && slice >= 0 ? IndexOf(slice) : -1;
  if (index < 0) return -1;
  if (index + 1 < AccessUnitsGiven()) return PictureSliceOf(FUnits[static_cast<size_t>(index + 1)]);
  return FEnded ? -1 : PictureSliceOf(FPosition);
}

void TPreviewDecoder::SetWantsVectors(bool Wants) {
  if (Wants == FWantsVectors) return;
  FWantsVectors = Wants;
  FActive = false;
}

void TPreviewDecoder::Close() {
  FFile.Close();
  FActive = false;
  FCache.clear();
  FLastPicture.reset();
  FBuffer = {};
}

int64_t TPreviewDecoder::IndexOf(int64_t Offset) const {
  if (FUnits.empty() || Offset < FUnits.front() || Offset >= FPosition) return -1;
  return std::upper_bound(FUnits.begin(), FUnits.end(), Offset) - FUnits.begin() - 1;
}

const TPreviewDecoder::TDelivered* TPreviewDecoder::Delivered(int64_t Index) const {
  for (const TDelivered& delivered : FCache)
    if (delivered.Index == Index) return &delivered;
  return nullptr;
}

TPreviewResult TPreviewDecoder::PictureAt(int64_t Offset, TPreviewPicture& Picture,
                                          const std::function<bool()>& Cancelled) {
  std::shared_ptr<const TPreviewPicture> kept;
  const TPreviewResult result = PictureAt(Offset, kept, Cancelled);
  if (result == TPreviewResult::Picture) Picture = *kept;
  return result;
}

TPreviewResult TPreviewDecoder::PictureAt(int64_t Offset, std::shared_ptr<const TPreviewPicture>& Picture,
                                          const std::function<bool()>& Cancelled) {
  if (!FFile.IsOpen()) return TPreviewResult::NoPicture;
  const int64_t slice = PictureSliceOf(Offset);
  if (slice < 0) return TPreviewResult::NoPicture;
  int64_t index = FActive ? IndexOf(slice) : -1;
  const bool delivered = index >= 0 && index < FReceived;
  // Forward from where the decoder stands, unless a nearer start lies in between.
  bool resume = FActive && (index >= 0 || (!FEnded && slice >= FPosition));
  if (resume && index < 0) {
    TDecodeStart nearer;
    resume = !FindDecodeStart(FFile, slice, FPosition, nearer);
  }
  if (delivered && Delivered(index) == nullptr) resume = false;  // out already, but no longer cached
  if (!resume && !Restart(slice)) return TPreviewResult::NoPicture;
  index = IndexOf(slice);
  while (index < 0 || index >= FReceived) {
    if (FEnded || Cancelled()) break;
    // Pictures are kept from the wanted one on: while it is not yet known
    // which access unit holds it, it can only be the one given next.
    FKeepFrom = index >= 0 ? index : AccessUnitsGiven();
    if (!FeedOne()) {
      FActive = false;
      break;
    }
    if (index < 0) index = IndexOf(slice);
  }
  if (FTooLarge) return TPreviewResult::PictureTooLarge;
  if (index >= 0 && index < FReceived) {
    const TDelivered* entry = Delivered(index);
    if (entry == nullptr || entry->Picture == nullptr) return TPreviewResult::NoPicture;
    Picture = entry->Picture;
    if (!entry->Own && !Picture->Vectors.empty()) {
      // An earlier picture shown again: its vectors are not this access unit's.
      auto copy = std::make_shared<TPreviewPicture>(*Picture);
      copy->Vectors.clear();
      Picture = std::move(copy);
    }
    return TPreviewResult::Picture;
  }
  return FActive && !FEnded && Cancelled() ? TPreviewResult::Cancelled : TPreviewResult::NoPicture;
}

bool TPreviewDecoder::Restart(int64_t Slice) {
  FActive = false;
  TDecodeStart start;
  if (!FindDecodeStart(FFile, Slice, 0, start)) return false;
  // The library takes the vector sink into account when it sets up its decoder.
  FNextVectors.clear();
  if (FBinding.GivesMotionVectors()) {
    Tzeb_val_avc_class::TMotionVectorSink sink;
    if (FWantsVectors)
      sink = [this](const TMotionVectorBlock* Blocks, int32_t Count) { FNextVectors.assign(Blocks, Blocks + Count); };
    FBinding.SetMotionVectorSink(std::move(sink));
  }
  // A fresh decoder in decoding order: one delivery per access unit.
  if (FBinding.InitializePreview(kFourCCBGRA, 0) != 0) return false;
  FBinding.SetPictureSink([this](const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
    Receive(Data, Size, Width, Height);
    return 0;
  });

  FStart = start.Offset;
  FPrefix = std::move(start.ParameterSets);
  FPosition = FStart - static_cast<int64_t>(FPrefix.size());
  FUnits.clear();
  FBuffer.clear();
  FBufferOffset = FPosition;
  FReceived = 0;
  FKeepFrom = 0;
  FCache.clear();
  FLastPicture.reset();
  FEnded = false;
  FTooLarge = false;
  FActive = true;
  return true;
}

bool TPreviewDecoder::Fill(int64_t Window) {
  // The buffer holds the bytes from FPosition on; the parameter sets stand before FStart.
  std::vector<uint8_t> bytes;
  int64_t from = FPosition;
  if (FPosition < FStart) {
    bytes.assign(FPrefix.end() - (FStart - FPosition), FPrefix.end());
    from = FStart;
  }
  const size_t kept = bytes.size();
  bytes.resize(kept + static_cast<size_t>(Window));
  const int64_t read = FFile.ReadAt(from, bytes.data() + kept, Window);
  if (read < 0) return false;
  bytes.resize(kept + static_cast<size_t>(read));
  FBuffer = std::move(bytes);
  FBufferOffset = FPosition;
  return true;
}

bool TPreviewDecoder::FeedOne() {
  int64_t window = kWindow;
  for (;;) {
    const int64_t at = FPosition - FBufferOffset;
    const int64_t available = static_cast<int64_t>(FBuffer.size()) - at;
    const bool endOfStream = FPosition + available >= FFile.Size();
    if (available < kWindow / 2 && !endOfStream && !Fill(window)) return false;
    const int64_t from = FPosition - FBufferOffset;
    const int64_t count = static_cast<int64_t>(FBuffer.size()) - from;
    const bool last = FPosition + count >= FFile.Size();
    if (count <= 0) return false;
    uint32_t consumed = 0;
    int32_t picture = 0;
    const int32_t result =
        FBinding.AddPreviewData(FBuffer.data() + from, static_cast<int32_t>(count), last ? 1 : 0, consumed, picture);
    // Pictures of that size are not decoded at all: the request ends here.
    if (result == kDecoderPictureTooLarge) {
      FTooLarge = true;
      return false;
    }
    if (result != 0 && consumed == 0) return false;
    if (consumed > 0) {
      FUnits.push_back(std::max(FPosition, FStart));
      FPosition += consumed;
      if (last && consumed == count) FEnded = true;
      return true;
    }
    // The access unit does not end within the buffer: read a larger window.
    if (last || window >= kMaxWindow) return false;
    window *= 2;
    if (!Fill(window)) return false;
  }
}

void TPreviewDecoder::Receive(const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
  const bool picture = Data != nullptr && Width > 0 && Height > 0 && static_cast<int64_t>(Width) * Height * 4 == Size;
  const int64_t index = FReceived++;
  std::vector<TMotionVectorBlock> vectors;
  vectors.swap(FNextVectors);
  // Pictures before the wanted one are not copied: a request for one of them decodes afresh.
  if (index < FKeepFrom) {
    FLastPicture.reset();
    return;
  }
  if (picture) {
    auto copy = std::make_shared<TPreviewPicture>();
    copy->Bytes.assign(Data, Data + Size);
    copy->Width = Width;
    copy->Height = Height;
    copy->Vectors = std::move(vectors);
    FLastPicture = std::move(copy);
  }
  // A damaged access unit that gave no picture shows the one before it, when there is one.
  FCache.push_back({index, FLastPicture, picture});
  // The end of the stream can release more pictures at once than the cache
  // holds: the wanted one stays.
  if (FCache.size() > kCachedPictures) FCache.erase(FCache.begin() + (FCache.front().Index == FKeepFrom ? 1 : 0));
}

}  // namespace velarin
