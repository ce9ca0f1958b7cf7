// The decoding engine of the decoder library: whole access units into
// libavcodec's H.264 decoder (frame threads on), pictures out through a sink,
// converted to "BGRA" or "YUY2" at their cropped size, with the counts and
// reports of damaged pictures that the validator answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "access_unit_splitter.h"
#include "decoder_library/decoder_library_types.h"
#include "picture_converter.h"

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;

namespace zeb {

struct TDecodedPicture {
  std::vector<uint8_t> Bytes;
  int32_t Width = 0;
  int32_t Height = 0;
  // In decoding order only: the vectors the decoder derived for the picture.
  std::vector<velarin::TMotionVectorBlock> Vectors;
};

using velarin::kDamagedPicture;
using velarin::kRefusedAccessUnit;

struct TCorruptedFrame {
  int32_t StreamFrameIndex;  // the access unit's index in decoding order
  int32_t ReportType;        // a TCorruptedFrameReport
  int32_t Param1;
  double Param2;
};

// What the stream says of itself, known once the first picture is out.
struct TStreamParameters {
  bool Known = false;
  int32_t Width = 0;
  int32_t Height = 0;
  double FPS = 0;                // from the VUI timing, 0 when the stream gives none
  int32_t PictureStructure = 0;  // 0 progressive, 1 interlaced (fields or MBAFF)
  bool TopFieldFirst = false;
};

// How pictures leave the engine.
enum class TPictureOrder {
  // In output (display) order, as a player shows them.
  Output,
  // One delivery per access unit in decoding order: its picture (for each
  // field of a pair, the pair's frame), or an empty picture when a damaged
  // access unit gave none. What a preview of one access unit needs.
  Decoding,
};

class TAvcEngine {
 public:
  using TPictureSink = std::function<void(const TDecodedPicture&)>;

  TAvcEngine();
  ~TAvcEngine();
  TAvcEngine(const TAvcEngine&) = delete;
  TAvcEngine& operator=(const TAvcEngine&) = delete;

  // Convert false: pictures are only counted (the validator). Vectors: in
  // decoding order, the pictures carry the motion vectors the decoder derived
  // (a field pair's with its first field).
  bool Open(uint32_t FourCC, TPictureOrder Order, bool Convert, bool Vectors = false);
  void Close();
  bool IsOpen() const { return FCodec != nullptr; }
  // Drops every picture and all decoder state, keeping order and sink.
  bool Reset(uint32_t FourCC);
  void SetPictureSink(TPictureSink Sink) { FSink = std::move(Sink); }

  // Output order: takes the complete access units at the start of Data (all
  // of it with EndOfStream, which also drains the decoder); when no access
  // unit ends within Data the bytes are kept until one does, so every call
  // makes progress. Decoding order: takes the first access unit of Data, or
  // nothing when it does not end within Data, so that the caller knows where
  // each access unit lies; with EndOfStream the last one drains the decoder.
  // PictureOut tells whether a picture left during this call.
  bool Feed(const uint8_t* Data, size_t Size, bool EndOfStream, size_t& Consumed, bool& PictureOut);

  const TDecodedPicture& LastPicture() const { return FLastPicture; }
  int64_t DecodedFrames() const { return FDecodedFrames; }
  const std::vector<TCorruptedFrame>& CorruptedFrames() const { return FCorrupted; }
  const TStreamParameters& Parameters() const { return FParameters; }
  // Access units refused since Open because their picture is larger than the
  // largest level allows (139,264 macroblocks): decoding them would take
  // memory beyond what any conforming stream needs.
  int64_t RefusedTooLarge() const { return FRefusedTooLarge; }

  // Which kinds of damage count as corrupted (see TCorruptedFrameReport); all on by default.
  bool CountsReportType(int32_t ReportType) const;
  bool SetCountsReportType(int32_t ReportType, bool State);

 private:
  bool OpenCodec();
  void CloseCodec();
  bool FeedOne(const uint8_t* Data, size_t Size, bool EndOfStream, size_t& Consumed, bool& PictureOut);
  bool SendAccessUnit(const uint8_t* Data, size_t Size);
  bool SendPacket(int64_t Tag, const std::vector<uint8_t>& Bytes);
  bool PictureTooLarge();
  bool Drain();
  bool ReceiveFrames(bool& PictureOut);
  void Account(const AVFrame& Frame);
  void Deliver(int64_t Tag, const AVFrame* Frame, bool& PictureOut);
  void ReleaseInDecodingOrder(bool Draining, bool& PictureOut);
  void NoteFieldPairing(int64_t Tag);

  AVCodecContext* FCodec = nullptr;
  AVPacket* FPacket = nullptr;
  AVFrame* FFrame = nullptr;
  TPictureConverter FConverter;
  TPictureOrder FOrder = TPictureOrder::Output;
  bool FConvert = true;
  bool FVectors = false;
  TPictureSink FSink;
  TDecodedPicture FLastPicture;
  std::vector<uint8_t> FPending;                // bytes of an access unit not yet complete
  TAccessUnitSplitter FSplitter;
  std::vector<uint8_t> FCarried;                // units of access units without a picture, for the next picture
  int32_t FCarriedUnits = 0;                    // non-VCL units in FCarried
  int64_t FNextTag = 0;                         // decoding-order index of the next access unit
  int64_t FNextRelease = 0;                     // decoding order: next access unit to deliver
  std::map<int64_t, TDecodedPicture> FWaiting;  // decoding order: pictures out early
  AVCodecParserContext* FParser = nullptr;      // picture sizes, and fields or frames for decoding order
  AVCodecContext* FParserContext = nullptr;
  std::set<int64_t> FSecondFields;  // access units that are the second field of a pair
  int FUnpairedField = 0;           // parity of a first field still waiting for its second
  TDecodedPicture FPreviousDelivery;
  int64_t FDecodedFrames = 0;
  int64_t FRefusedTooLarge = 0;
  std::vector<TCorruptedFrame> FCorrupted;
  TStreamParameters FParameters;
  bool FCountDamaged = true;
  bool FCountRefused = true;
};

}  // namespace zeb
