#include "checker/decode_checks.h"

#include <cinttypes>
#include <cstdio>

#include "decoder_library/decoding_loop.h"
#include "decoder_library/zeb_val_avc.h"

namespace velarin {
namespace {

// The decoding process as a whole.
constexpr const char* kClause = "8";

std::string DamageText(int32_t ReportType, int32_t Param1, double Param2) {
  char text[160];
  if (ReportType == kDamagedPicture)
    std::snprintf(text, sizeof text, "the decoder found the picture damaged (error flags 0x%" PRIX32 "%s)",
                  static_cast<uint32_t>(Param1), Param2 != 0 ? ", marked corrupt" : "");
  else if (ReportType == kRefusedAccessUnit && Param1 == kDecoderTooLargeError)
    return "the decoder refused the access unit of " + std::to_string(static_cast<int64_t>(Param2)) +
           " bytes: its picture is " + PictureTooLargeText();
  else if (ReportType == kRefusedAccessUnit)
    std::snprintf(text, sizeof text, "the decoder refused the access unit of %.0f bytes (error %" PRId32 ")", Param2,
                  Param1);
  else
    std::snprintf(text, sizeof text, "the decoder reported the picture (report type %" PRId32 ")", ReportType);
  return text;
}

}  // namespace

void CheckDecoding(TCheckContext& Context, const TReadOnlyFile& File, const std::string& DecoderFolder,
                   const std::vector<int64_t>& PictureOffsets, std::atomic<int64_t>& Done,
                   const std::atomic<bool>& Stop) {
  Tzeb_val_avc_class decoder;
  if (decoder.InitializeLib(DecoderFolder) != 0 || decoder.InitializeValidator() != 0) {
    Context.ReportAt(TCheckGroup::Decode, TCheckType::Warning, kClause,
                     "the decoder library cannot be loaded from " + DecoderFolder + ": the pictures were not decoded",
                     0, 0);
    return;
  }
  const int64_t size = File.Size();
  std::vector<uint8_t> chunk(kDecodingChunkSize);
  for (int64_t at = 0; at < size;) {
    if (Stop.load(std::memory_order_relaxed)) {
      decoder.UninitializeValidator();
      return;
    }
    const int64_t got = File.ReadAt(at, chunk.data(), std::min<int64_t>(kDecodingChunkSize, size - at));
    if (got <= 0) break;
    at += got;
    decoder.AddData(chunk.data(), static_cast<int32_t>(got), at >= size ? 1 : 0);
    Done.store(at, std::memory_order_relaxed);
  }
  int32_t count = 0;
  decoder.GetCorruptedFramesCount(count);
  for (int32_t i = 0; i < count; ++i) {
    int32_t index = 0, type = 0, param1 = 0;
    double param2 = 0;
    if (decoder.GetCorruptedFramesReport(static_cast<uint32_t>(i), index, type, param1, param2) != 0) break;
    const bool known = index >= 0 && static_cast<size_t>(index) < PictureOffsets.size();
    Context.ReportAt(TCheckGroup::Decode, TCheckType::Error, kClause, DamageText(type, param1, param2),
                     known ? PictureOffsets[static_cast<size_t>(index)] : 0, index);
  }
  decoder.UninitializeValidator();
}

}  // namespace velarin
