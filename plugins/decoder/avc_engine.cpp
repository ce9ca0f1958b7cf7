#include "avc_engine.h"

#include <algorithm>
#include <cstring>

#include "access_unit_splitter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/motion_vector.h>
}

namespace zeb {
namespace {

// An access unit larger than this is dropped as damaged rather than buffered without end.
constexpr size_t kMaxAccessUnit = 256u << 20;
// libavcodec keeps state for every unit of a packet (about 4 KiB each): the
// units without a picture that a packet carries are bounded.
constexpr int32_t kMaxNonVCLUnits = 1024;

// The blocks of the decoder's motion vector side data, at its top-left
// corner rather than its centre, the vector in quarter samples.
std::vector<velarin::TMotionVectorBlock> VectorsOf(const AVFrame& Frame) {
  std::vector<velarin::TMotionVectorBlock> blocks;
  const AVFrameSideData* data = av_frame_get_side_data(&Frame, AV_FRAME_DATA_MOTION_VECTORS);
  if (data == nullptr) return blocks;
  const auto* vectors = reinterpret_cast<const AVMotionVector*>(data->data);
  const size_t count = data->size / sizeof(AVMotionVector);
  blocks.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const AVMotionVector& v = vectors[i];
    const int32_t scale = v.motion_scale > 0 ? v.motion_scale : 4;
    // H.264's decoder marks list 0 as coming from the past (-1), list 1 from the future.
    blocks.push_back({v.source > 0 ? 1 : 0, v.dst_x - v.w / 2, v.dst_y - v.h / 2, v.w, v.h, v.motion_x * 4 / scale,
                      v.motion_y * 4 / scale});
  }
  return blocks;
}

}  // namespace

TAvcEngine::TAvcEngine() {
  // Damaged streams make libavcodec talk on standard error; the engine reports
  // damage through its corrupted-frame list instead.
  av_log_set_level(AV_LOG_FATAL);
}

TAvcEngine::~TAvcEngine() { Close(); }

bool TAvcEngine::Open(uint32_t FourCC, TPictureOrder Order, bool Convert, bool Vectors) {
  Close();
  if (Convert && !FConverter.SetFourCC(FourCC)) return false;
  FOrder = Order;
  FConvert = Convert;
  FVectors = Vectors && Convert && Order == TPictureOrder::Decoding;
  return OpenCodec();
}

void TAvcEngine::Close() {
  CloseCodec();
  FLastPicture = {};
  FDecodedFrames = 0;
  FRefusedTooLarge = 0;
  FCorrupted.clear();
  FParameters = {};
}

bool TAvcEngine::Reset(uint32_t FourCC) {
  if (FConvert && !FConverter.SetFourCC(FourCC)) return false;
  CloseCodec();
  FLastPicture = {};
  return OpenCodec();
}

bool TAvcEngine::OpenCodec() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (codec == nullptr) return false;
  FCodec = avcodec_alloc_context3(codec);
  FPacket = av_packet_alloc();
  FFrame = av_frame_alloc();
  if (FCodec == nullptr || FPacket == nullptr || FFrame == nullptr) {
    CloseCodec();
    return false;
  }
  if (FVectors) {
    // A frame thread exports the vectors of the picture it outputs while
    // another thread may still be decoding that picture's macroblock types,
    // which then read as intra: vectors come from slice threads only.
    FCodec->thread_count = 0;
    FCodec->thread_type = FF_THREAD_SLICE;
    FCodec->export_side_data |= AV_CODEC_EXPORT_DATA_MVS;
    // Without bitstream_restriction in the SPS the decoder guesses the
    // reordering depth low, outputs pictures early and drops those that
    // follow them in output order: every picture needs its vectors, so it
    // assumes the deepest reordering instead.
    FCodec->strict_std_compliance = FF_COMPLIANCE_STRICT;
  } else if (FConvert) {
    // Frame threads, as many as ffmpeg itself would take.
    FCodec->thread_count = 0;
    FCodec->thread_type = FF_THREAD_FRAME;
  } else {
    // The validator decodes on one thread: the flags of concealed pictures
    // reach the frames only there, and a refused access unit is known by
    // the call that sent it.
    FCodec->thread_count = 1;
  }
  if (avcodec_open2(FCodec, codec, nullptr) < 0) {
    CloseCodec();
    return false;
  }
  // A parser of its own tells the picture size before the decoder sees it, and
  // fields from frames, for the pairing of fields.
  FParser = av_parser_init(AV_CODEC_ID_H264);
  FParserContext = avcodec_alloc_context3(nullptr);
  if (FParser == nullptr || FParserContext == nullptr) {
    CloseCodec();
    return false;
  }
  FParser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  return true;
}

void TAvcEngine::CloseCodec() {
  av_parser_close(FParser);
  FParser = nullptr;
  avcodec_free_context(&FParserContext);
  avcodec_free_context(&FCodec);
  av_packet_free(&FPacket);
  av_frame_free(&FFrame);
  FPending.clear();
  FPending.shrink_to_fit();
  FSplitter.Reset();
  FCarried.clear();
  FCarriedUnits = 0;
  FWaiting.clear();
  FNextTag = 0;
  FNextRelease = 0;
  FSecondFields.clear();
  FUnpairedField = 0;
  FPreviousDelivery = {};
}

bool TAvcEngine::Feed(const uint8_t* Data, size_t Size, bool EndOfStream, size_t& Consumed, bool& PictureOut) {
  Consumed = 0;
  PictureOut = false;
  if (FCodec == nullptr || (Data == nullptr && Size != 0)) return false;
  if (FOrder == TPictureOrder::Decoding) return FeedOne(Data, Size, EndOfStream, Consumed, PictureOut);
  bool ok = true;
  // An access unit begun in an earlier call is completed first.
  if (!FPending.empty()) {
    const size_t before = FPending.size();
    FPending.insert(FPending.end(), Data, Data + Size);
    Consumed = Size;
    size_t used = 0;
    while (ok && used < FPending.size()) {
      const size_t length = FSplitter.FirstAccessUnitLength(FPending.data() + used, FPending.size() - used, EndOfStream);
      if (length == 0) break;
      ok = SendAccessUnit(FPending.data() + used, length) && ReceiveFrames(PictureOut);
      used += length;
    }
    const size_t rest = FPending.size() - used;
    if (used >= before) {
      // The rest came with this call: it stays with the caller.
      Consumed = Size - rest;
      FPending.clear();
    } else {
      FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(used));
      if (FPending.size() > kMaxAccessUnit) FPending.clear();
    }
    if (ok && EndOfStream) ok = Drain() && ReceiveFrames(PictureOut);
    if (EndOfStream) ReleaseInDecodingOrder(true, PictureOut);
    return ok;
  }
  while (ok && Consumed < Size) {
    const size_t length = FSplitter.FirstAccessUnitLength(Data + Consumed, Size - Consumed, EndOfStream);
    if (length == 0) break;
    ok = SendAccessUnit(Data + Consumed, length) && ReceiveFrames(PictureOut);
    Consumed += length;
  }
  // No access unit ended in this call: keep the bytes, so the caller can go on.
  if (ok && Consumed == 0 && Size > 0) {
    FPending.assign(Data, Data + Size);
    Consumed = Size;
  }
  if (ok && EndOfStream) ok = Drain() && ReceiveFrames(PictureOut);
  if (EndOfStream) ReleaseInDecodingOrder(true, PictureOut);
  return ok;
}

bool TAvcEngine::FeedOne(const uint8_t* Data, size_t Size, bool EndOfStream, size_t& Consumed, bool& PictureOut) {
  const size_t length = FSplitter.FirstAccessUnitLength(Data, Size, EndOfStream);
  bool ok = true;
  if (length > 0) ok = SendAccessUnit(Data, length) && ReceiveFrames(PictureOut);
  Consumed = length;
  if (EndOfStream && length == Size) {
    ok = Drain() && ReceiveFrames(PictureOut) && ok;
    ReleaseInDecodingOrder(true, PictureOut);
  }
  return ok;
}

void TAvcEngine::NoteFieldPairing(int64_t Tag) {
  const int structure = FParser->picture_structure;
  const bool field = structure == AV_PICTURE_STRUCTURE_TOP_FIELD || structure == AV_PICTURE_STRUCTURE_BOTTOM_FIELD;
  // The second field of a pair follows its first in decoding order, with the other parity;
  // the decoder gives the pair's frame once, with the first field's access unit.
  if (field && FUnpairedField != 0 && FUnpairedField != structure) {
    FSecondFields.insert(Tag);
    FUnpairedField = 0;
  } else {
    FUnpairedField = field ? structure : 0;
  }
}

bool TAvcEngine::SendAccessUnit(const uint8_t* Data, size_t Size) {
  const int64_t tag = FNextTag++;
  // Delimiters and filler data mean nothing to the decoder; the other units
  // of an access unit without a picture go with the next picture.
  bool picture = false;
  ForEachUnit(Data, Size, [&](const TUnitSpan& Unit) {
    if (Unit.Type == 9 || Unit.Type == 12) return;
    if (IsVCL(Unit.Type))
      picture = true;
    else if (FCarriedUnits >= kMaxNonVCLUnits)
      return;
    else
      ++FCarriedUnits;
    FCarried.insert(FCarried.end(), Data + Unit.Offset, Data + Unit.Offset + Unit.Length);
  });
  if (!picture) {
    if (FOrder == TPictureOrder::Decoding && FConvert) FWaiting[tag] = {};  // its delivery is empty
    return true;
  }
  std::vector<uint8_t> packet;
  packet.swap(FCarried);
  FCarriedUnits = 0;
  if (packet.size() > static_cast<size_t>(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) return false;
  uint8_t* out = nullptr;
  int outSize = 0;
  av_parser_parse2(FParser, FParserContext, &out, &outSize, packet.data(), static_cast<int>(packet.size()),
                   AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
  if (PictureTooLarge()) {
    ++FRefusedTooLarge;
    if (FCountRefused)
      FCorrupted.push_back({static_cast<int32_t>(tag), kRefusedAccessUnit, velarin::kDecoderTooLargeError, static_cast<double>(Size)});
    if (FOrder == TPictureOrder::Decoding && FConvert) FWaiting[tag] = {};
    return true;
  }
  if (FOrder == TPictureOrder::Decoding) NoteFieldPairing(tag);
  return SendPacket(tag, packet);
}

bool TAvcEngine::PictureTooLarge() {
  const int64_t width = FParser->coded_width / 16, height = FParser->coded_height / 16;
  return width * height > velarin::kDecoderMaxFrameMbs;
}

bool TAvcEngine::SendPacket(int64_t Tag, const std::vector<uint8_t>& Bytes) {
  const size_t Size = Bytes.size();
  if (av_new_packet(FPacket, static_cast<int>(Size)) < 0) return false;
  std::memcpy(FPacket->data, Bytes.data(), Size);
  FPacket->pts = Tag;
  FPacket->dts = Tag;
  int result = avcodec_send_packet(FCodec, FPacket);
  while (result == AVERROR(EAGAIN)) {
    bool ignored = false;
    if (!ReceiveFrames(ignored)) break;
    result = avcodec_send_packet(FCodec, FPacket);
  }
  av_packet_unref(FPacket);
  if (result < 0 && FCountRefused)
    FCorrupted.push_back({static_cast<int32_t>(Tag), kRefusedAccessUnit, result, static_cast<double>(Size)});
  // A refused access unit is damage in the stream, not a failure of the engine.
  return result >= 0 || result == AVERROR_INVALIDDATA || result == AVERROR(EAGAIN) || result == AVERROR_PATCHWELCOME;
}

bool TAvcEngine::Drain() {
  const int result = avcodec_send_packet(FCodec, nullptr);
  return result >= 0 || result == AVERROR_EOF;
}

bool TAvcEngine::ReceiveFrames(bool& PictureOut) {
  for (;;) {
    const int result = avcodec_receive_frame(FCodec, FFrame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) {
      ReleaseInDecodingOrder(false, PictureOut);
      return result == AVERROR_INVALIDDATA;
    }
    Account(*FFrame);
    Deliver(FFrame->pts, FFrame, PictureOut);
    av_frame_unref(FFrame);
  }
  ReleaseInDecodingOrder(false, PictureOut);
  return true;
}

void TAvcEngine::Account(const AVFrame& Frame) {
  ++FDecodedFrames;
  const bool corrupt = (Frame.flags & AV_FRAME_FLAG_CORRUPT) != 0;
  if (FCountDamaged && (Frame.decode_error_flags != 0 || corrupt))
    FCorrupted.push_back(
        {static_cast<int32_t>(Frame.pts), kDamagedPicture, Frame.decode_error_flags, corrupt ? 1.0 : 0.0});
  if (!FParameters.Known) {
    FParameters.Known = true;
    FParameters.Width = Frame.width;
    FParameters.Height = Frame.height;
    FParameters.FPS = FCodec->framerate.num > 0 && FCodec->framerate.den > 0 ? av_q2d(FCodec->framerate) : 0.0;
    FParameters.PictureStructure = Frame.interlaced_frame ? 1 : 0;
    FParameters.TopFieldFirst = Frame.top_field_first != 0;
  }
}

void TAvcEngine::Deliver(int64_t Tag, const AVFrame* Frame, bool& PictureOut) {
  if (!FConvert) return;
  TDecodedPicture picture;
  if (Frame != nullptr && FConverter.Convert(*Frame, picture.Bytes)) {
    picture.Width = Frame->width;
    picture.Height = Frame->height;
  }
  if (FOrder == TPictureOrder::Decoding) {
    if (FVectors && Frame != nullptr && !picture.Bytes.empty()) picture.Vectors = VectorsOf(*Frame);
    // A picture of an access unit already given up as empty arrives too late to be shown.
    if (Tag >= FNextRelease) FWaiting[Tag] = std::move(picture);
    return;
  }
  if (picture.Bytes.empty()) return;
  FLastPicture = std::move(picture);
  PictureOut = true;
  if (FSink) FSink(FLastPicture);
}

void TAvcEngine::ReleaseInDecodingOrder(bool Draining, bool& PictureOut) {
  if (FOrder != TPictureOrder::Decoding || !FConvert || FCodec == nullptr) return;
  // A picture leaves the decoder once the pictures before it in output order
  // did -- those decoded after it are at most a full picture buffer (16) --
  // and the decoder holds has_b_frames pictures behind it, plus one access
  // unit per frame thread; an access unit further back that gave nothing
  // gives nothing (a damaged one).
  const int64_t delay = FCodec->has_b_frames + 16 + std::max(FCodec->thread_count, 1) + 1;
  while (FNextRelease < FNextTag) {
    TDecodedPicture picture;
    if (FSecondFields.erase(FNextRelease) != 0) {
      // The frame of the pair, given with the first field, which also gave its vectors.
      picture.Bytes = FPreviousDelivery.Bytes;
      picture.Width = FPreviousDelivery.Width;
      picture.Height = FPreviousDelivery.Height;
    } else if (auto found = FWaiting.find(FNextRelease); found != FWaiting.end()) {
      picture = std::move(found->second);
      FWaiting.erase(found);
    } else if (!Draining && FNextTag - 1 - FNextRelease <= delay) {
      break;
    }
    ++FNextRelease;
    if (!picture.Bytes.empty()) {
      FLastPicture = picture;
      PictureOut = true;
    }
    if (FSink) FSink(picture);
    FPreviousDelivery = std::move(picture);
  }
}

bool TAvcEngine::CountsReportType(int32_t ReportType) const {
  return ReportType == kDamagedPicture ? FCountDamaged : FCountRefused;
}

bool TAvcEngine::SetCountsReportType(int32_t ReportType, bool State) {
  if (ReportType == kDamagedPicture)
    FCountDamaged = State;
  else if (ReportType == kRefusedAccessUnit)
    FCountRefused = State;
  else
    return false;
  return true;
}

}  // namespace zeb
